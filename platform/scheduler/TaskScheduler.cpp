/*
 * Asks the systemd manager on the given D-Bus connection for its state or to start a unit, and can
 * start the same unit through a detached systemctl process instead. Both ways of starting build
 * the unit name with taskUnitName, so one task name leads to one unit. The D-Bus calls block the
 * calling thread until a reply or an error arrives.
 */
#include "platform/scheduler/TaskScheduler.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

#include "platform/scheduler/UnitName.h"

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.systemd1");
const QString kPath = QStringLiteral("/org/freedesktop/systemd1");
const QString kManager = QStringLiteral("org.freedesktop.systemd1.Manager");

// The manager's SystemState values of a manager that takes jobs; "stopping", "offline" and
// "maintenance" are a scheduler on its way out or held back.
bool isActiveState(const QString& state) {
    return state == QLatin1String("initializing") || state == QLatin1String("starting") ||
           state == QLatin1String("running") || state == QLatin1String("degraded");
}

}  // namespace

TaskScheduler::TaskScheduler(const QDBusConnection& bus) : m_bus(bus) {}

bool TaskScheduler::isRunning() const {
    if (!m_bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kManager << QStringLiteral("SystemState");
    const QDBusMessage reply = m_bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // Properties.Get wraps its result in a D-Bus variant, which must be unwrapped before the type
    // test. A reply of another kind gives an invalid QVariant here and so false.
    const QVariant state = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return state.typeId() == QMetaType::QString && isActiveState(state.toString());
}

bool TaskScheduler::runTask(const QString& taskName) const {
    if (!m_bus.isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("StartUnit"));
    // "replace" lets this start take the place of a conflicting job already in the queue.
    call << taskUnitName(taskName) << QStringLiteral("replace");
    return m_bus.call(call).type() == QDBusMessage::ReplyMessage;
}

bool TaskScheduler::startTaskWithSystemctl(const QString& taskName) {
    QProcess systemctl;
    systemctl.setProgram(QStringLiteral("systemctl"));
    systemctl.setArguments({QStringLiteral("--user"), QStringLiteral("--no-block"),
                            QStringLiteral("start"), taskUnitName(taskName)});
    // Without these three redirections the detached process would inherit this program's standard
    // streams.
    systemctl.setStandardInputFile(QProcess::nullDevice());
    systemctl.setStandardOutputFile(QProcess::nullDevice());
    systemctl.setStandardErrorFile(QProcess::nullDevice());
    return systemctl.startDetached();
}

}  // namespace platform
