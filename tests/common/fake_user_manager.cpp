// A stand-in of the systemd user manager for the scheduler tests: owns org.freedesktop.systemd1
// on the session bus, reports a SystemState and answers StartUnit and Reload. Each call is
// appended to the record file with the caller's program name; a known unit starts its program,
// as a service unit would, with ORVELLE_STARTED_BY=user-manager in its environment.
//
//   fake-user-manager --record FILE [--state STATE] [--unit NAME=PROGRAM]...
//
// Prints "ready" once it owns the name.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

namespace {

// Registered on the bus in main(), which exports the slots and the SystemState property under the
// interface named by Q_CLASSINFO. QDBusContext gives a slot its connection and message, so
// record(), callerName() and sendErrorReply() work only while a call that came over D-Bus is being
// handled.
class FakeManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
    Q_PROPERTY(QString SystemState READ systemState)

public:
    FakeManager(QString state, QMap<QString, QString> units, QString record)
        : m_state(std::move(state)), m_units(std::move(units)), m_record(std::move(record)) {}

    QString systemState() const { return m_state; }

public slots:
    // The call is recorded before the unit is looked up, so a test also sees requests for units
    // that were not given with --unit. The mode is recorded and has no other effect.
    QDBusObjectPath StartUnit(const QString& name, const QString& mode) {
        record(QStringLiteral("StartUnit %1 %2").arg(name, mode));
        const auto unit = m_units.constFind(name);
        if (unit == m_units.constEnd()) {
            // Once an error reply is sent, Qt D-Bus ignores the slot's return value, so the empty
            // path below never reaches the caller.
            sendErrorReply(QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"),
                           QStringLiteral("Unit %1 not found.").arg(name));
            return {};
        }
        QProcess program;
        program.setProgram(*unit);
        // setProcessEnvironment() replaces the whole environment, so the new variable is added to
        // a copy of this process's own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ORVELLE_STARTED_BY"), QStringLiteral("user-manager"));
        program.setProcessEnvironment(environment);
        // Detached, because the local QProcess is destroyed when the slot returns and would kill a
        // child it still owned.
        program.startDetached();
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/%1").arg(++m_jobs));
    }

    // What daemon-reload asks for.
    void Reload() { record(QStringLiteral("Reload")); }

private:
    void record(const QString& call) const {
        // The file is opened and closed for each call, so a line is complete on disk before the
        // caller gets its reply.
        QFile file(m_record);
        if (file.open(QIODevice::Append))
            file.write(QStringLiteral("%1 from %2\n").arg(call, callerName()).toUtf8());
    }

    // Asks the bus for the process id behind the sender's unique name and reads the program name
    // from /proc, where Linux cuts it to 15 characters. Gives "?" when the bus knows no process id
    // or the process has already gone.
    QString callerName() const {
        const QDBusReply<uint> pid = connection().interface()->servicePid(message().service());
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.value()));
        return pid.isValid() && comm.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(comm.readAll()).trimmed()
                   : QStringLiteral("?");
    }

    QString m_state;
    QMap<QString, QString> m_units;
    QString m_record;
    int m_jobs = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption record(QStringLiteral("record"), {}, QStringLiteral("file"));
    const QCommandLineOption state(QStringLiteral("state"), {}, QStringLiteral("state"),
                                   QStringLiteral("running"));
    const QCommandLineOption unit(QStringLiteral("unit"), {}, QStringLiteral("name=program"));
    parser.addOptions({record, state, unit});
    parser.process(application);

    QMap<QString, QString> units;
    for (const QString& entry : parser.values(unit)) {
        const qsizetype equals = entry.indexOf(u'=');
        // Drops an entry without "=" (-1) or with an empty name (0). The split is at the first
        // "=", so "a.service=/bin/x=y" maps a.service to "/bin/x=y"; a repeated name keeps its
        // last program.
        if (equals > 0)
            units.insert(entry.left(equals), entry.mid(equals + 1));
    }
    FakeManager manager(parser.value(state), units, parser.value(record));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so a client that sees the name appear finds the
    // object already there.
    if (!bus.registerObject(
            QStringLiteral("/org/freedesktop/systemd1"), &manager,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.freedesktop.systemd1"))) {
        std::fprintf(stderr, "fake-user-manager: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    // Standard output to a pipe is fully buffered, and exec() does not return while the manager
    // serves, so without the flush a waiting test would not see the line.
    std::fflush(stdout);
    return application.exec();
}

#include "fake_user_manager.moc"
