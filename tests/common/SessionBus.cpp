/*
 * Starts a private D-Bus daemon and a fake user manager as child processes, and takes the first
 * line each prints as its sign of readiness. The daemon's line is the bus address, which
 * environmentFor() hands to other programs; the manager's must be "ready". The bus therefore has
 * to be constructed before the manager that connects to it, and both are stopped through end().
 */
#include "tests/common/SessionBus.h"

#include <QDeadlineTimer>
#include <atomic>

#include "tests/common/TestEnvironment.h"

namespace testenv {

namespace {

constexpr int kStartMillis = 10000;

// The first line the process writes, trimmed; empty when none came in time.
QString firstLine(QProcess& process) {
    // The time spent starting counts too: a start that takes 4000 ms leaves 6000 ms for the line.
    const QDeadlineTimer deadline(kStartMillis);
    process.waitForStarted(kStartMillis);
    while (!process.canReadLine() && process.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return process.canReadLine() ? QString::fromUtf8(process.readLine()).trimmed() : QString();
}

void end(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    // Asks politely first and kills after 5 seconds; the last wait lets the QProcess be destroyed
    // with no process still running.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

}  // namespace

SessionBus::SessionBus() {
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With --nofork the daemon stays the direct child that end() can stop, and --print-address=1
    // writes the address to standard output, where firstLine() reads it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    m_address = firstLine(m_daemon);
}

SessionBus::~SessionBus() {
    end(m_daemon);
}

QProcessEnvironment SessionBus::environmentFor(QProcessEnvironment environment) const {
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return environment;
}

FakeUserManager::FakeUserManager(const SessionBus& bus, const QStringList& units,
                                 const QString& state) {
    // Shared by all instances, so two managers below the same root write to separate files, such
    // as user-manager-0.calls and user-manager-1.calls.
    static std::atomic<int> count = 0;
    m_record = root() + QStringLiteral("/user-manager-%1.calls").arg(count++);
    QStringList arguments{QStringLiteral("--record"), m_record, QStringLiteral("--state"), state};
    for (const QString& unit : units)
        arguments << QStringLiteral("--unit") << unit;
    m_process.setProcessEnvironment(bus.environmentFor(QProcessEnvironment::systemEnvironment()));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(FAKE_USER_MANAGER), arguments);
    // A timeout or an early exit without a line gives an empty string, which leaves m_ready false.
    m_ready = firstLine(m_process) == QLatin1String("ready");
}

FakeUserManager::~FakeUserManager() {
    end(m_process);
}

QStringList FakeUserManager::calls() const {
    return QString::fromUtf8(readFile(m_record)).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace testenv
