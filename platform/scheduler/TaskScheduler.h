#pragma once

#include <QDBusConnection>
#include <QString>

namespace platform {

// The Task Scheduler's counterpart: the systemd user manager on the session bus. A task is the
// user unit named after it (taskUnitName), which the installer provides.
class TaskScheduler {
public:
    explicit TaskScheduler(const QDBusConnection& bus = QDBusConnection::sessionBus());

    // True when the manager answers and reports itself starting or running, as the scheduler
    // service counts when it is running or start-pending.
    bool isRunning() const;

    // Asks the manager to start the task's unit; true when it accepted the start job. A unit
    // that does not exist, or no manager, gives false.
    bool runTask(const QString& taskName) const;

    // "systemctl --user --no-block start" of the task's unit, which queues the start and does not
    // wait for it, as a detached process with an argument vector and no output; true when the
    // process was started, which says nothing of the task.
    static bool startTaskWithSystemctl(const QString& taskName);

private:
    QDBusConnection m_bus;
};

}  // namespace platform
