#pragma once

// A session bus of the test's own (dbus-daemon --session) and, on it, the stand-in of the
// systemd user manager (fake_user_manager.cpp). Both end with their objects.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testenv {

class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Empty when the daemon did not come up.
    const QString& address() const { return m_address; }
    // `environment` with DBUS_SESSION_BUS_ADDRESS naming this bus.
    QProcessEnvironment environmentFor(QProcessEnvironment environment) const;

private:
    QProcess m_daemon;
    QString m_address;
};

class FakeUserManager {
public:
    // `units` are "NAME=PROGRAM" pairs: StartUnit of NAME starts PROGRAM.
    FakeUserManager(const SessionBus& bus, const QStringList& units,
                    const QString& state = QStringLiteral("running"));
    ~FakeUserManager();
    FakeUserManager(const FakeUserManager&) = delete;
    FakeUserManager& operator=(const FakeUserManager&) = delete;

    // True once it owns the manager's name on the bus.
    bool isReady() const { return m_ready; }
    // "StartUnit NAME MODE from PROGRAM", one line per call, oldest first.
    QStringList calls() const;

private:
    QString m_record;
    QProcess m_process;
    bool m_ready = false;
};

}  // namespace testenv
