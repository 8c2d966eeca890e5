// The built agent against miruon-devserver: at start it compares its installed program's
// version with the version file and, when they differ, hands over to the updater and ends.
// The installation folder holds the agent and a stand-in updater that notes who started it and
// with how many arguments; the scheduler is a stand-in user manager on a bus of the test's own.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "platform/ipc/IpcClient.h"
#include "platform/registry/Registry.h"
#include "platform/scheduler/UnitName.h"
#include "tests/common/EventWait.h"
#include "tests/common/SessionBus.h"
#include "tests/common/TestEnvironment.h"
#include "tests/devserver/DevServerProcess.h"

namespace {

const QString kUnit =
    platform::taskUnitName(QStringLiteral("Patchwell-{23C46D71-E6F1-4E3D-98F1-706B65EF9765}"));

// Each test publishes first and starts the agent after that: startAgent() puts the server's port
// into the agent's environment, and publish() is what starts the server. What happened is then
// read from outside the agent, through its log, the updater's record and the manager's list of
// calls.
class UpdateHandOver : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        appPath = testenv::root() + QStringLiteral("/Orvelle/Miruon");
        logFolder = testenv::root() + QStringLiteral("/logs");
        QDir().mkpath(appPath);
        QDir().mkpath(logFolder);
        ASSERT_TRUE(QFile::link(QStringLiteral(MIRUON_PATH), appPath + QStringLiteral("/Miruon")));
        updaterRecord = testenv::root() + QStringLiteral("/updater-runs");
        const QString updater = appPath + QStringLiteral("/Patchwell");
        // Each start appends one line, so two starts leave two lines. A start without
        // ORVELLE_STARTED_BY and without arguments writes "agent 0"; with the variable set to
        // user-manager it writes "user-manager 0".
        testenv::writeFile(
            updater, QStringLiteral("#!/bin/sh\necho \"${ORVELLE_STARTED_BY:-agent} $#\" >> '%1'\n")
                         .arg(updaterRecord)
                         .toUtf8());
        // The shell has to read a script as well as execute it, so both rights are needed. They
        // are set after the write, because they take away the right to write.
        QFile::setPermissions(updater, QFile::ReadOwner | QFile::ExeOwner);

        platform::RegKey key;
        // The settings must stand before the agent starts. LogPath leads its log to the folder
        // that logMessages() reads.
        ASSERT_EQ(key.create(QStringLiteral("Software\\Orvelle\\Miruon"), platform::KEY_ALL_ACCESS),
                  platform::ERROR_SUCCESS);
        ASSERT_EQ(key.setText(QStringLiteral("AppPath"), appPath), platform::ERROR_SUCCESS);
        ASSERT_EQ(key.setText(QStringLiteral("LogPath"), logFolder), platform::ERROR_SUCCESS);
    }

    void TearDown() override {
        // A failed assertion can leave a test early with the agent still running. It is ended
        // here, while the server and the bus it talks to still exist.
        if (agent.state() != QProcess::NotRunning) {
            agent.kill();
            agent.waitForFinished();
        }
    }

    void publish(const QByteArray& version) {
        // The version file is in place before the server can answer its first request.
        server.writeDataFile(QStringLiteral("media/install/miruon/version.ini"), version);
        ASSERT_TRUE(server.start());
    }

    void startAgent(const QStringList& arguments = {}) {
        QProcessEnvironment environment =
            bus.environmentFor(QProcessEnvironment::systemEnvironment());
        environment.insert(QStringLiteral("MIRUON_SERVICE_BASE_URL"),
                           QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        // With the offscreen platform Qt needs no X server, so the agent can open its windows on a
        // machine without a display.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        agent.setProcessEnvironment(environment);
        agent.setProcessChannelMode(QProcess::ForwardedChannels);
        // The program is started by its built path, while AppPath names the folder that holds the
        // link to it and the updater.
        agent.start(QStringLiteral(MIRUON_PATH), arguments);
        ASSERT_TRUE(agent.waitForStarted());
    }

    // The agent ends by itself, with exit code 0, which it does only when the update check
    // sent it away before its main window came up.
    void expectEndsForUpdate() {
        ASSERT_TRUE(agent.waitForFinished(20000)) << "still running";
        // The exit code means something only after a normal exit, so a crash is told apart first.
        EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(agent.exitCode(), 0);
        // The whole list is compared, so an extra, missing or misplaced INFO message fails as
        // well. The process has ended by now, so its closing line is already in the log.
        EXPECT_EQ(logMessages(),
                  QStringList({QStringLiteral(">> 미르온"),
                               QStringLiteral("Version: Client(1.0.0.1), Server(1.0.0.2)"),
                               QStringLiteral("Auto Update: Version(1.0.0.2)"),
                               QStringLiteral("<< 미르온")}));
    }

    QStringList logMessages() const {
        // With the multiline option ^ and $ match at each line of the file. A line ending in ":
        // INFO  : >> 미르온" gives ">> 미르온"; lines of other levels don't match and are left out.
        static const QRegularExpression line(
            QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}: INFO  : (.*)$)"),
            QRegularExpression::MultilineOption);
        QStringList messages;
        const QString log =
            QString::fromUtf8(testenv::readFile(logFolder + QStringLiteral("/App.log")));
        for (auto match = line.globalMatch(log); match.hasNext();)
            messages << match.next().captured(1);
        return messages;
    }

    // Who started the updater, once per start, after the starts have had time to land.
    QStringList updaterRuns(int waitMs = 5000) const {
        // The result of the wait is not used: where no start is expected it simply runs out, and
        // the list comes back empty.
        testenv::waitUntil([&] { return QFile::exists(updaterRecord); }, waitMs);
        // The file exists from the first start on. The pause lets a second, unwanted start add its
        // line before the file is read.
        QThread::msleep(300);
        return QString::fromUtf8(testenv::readFile(updaterRecord)).split(u'\n', Qt::SkipEmptyParts);
    }

    // Members are destroyed in reverse order, so the agent goes before the server and the bus.
    testenv::SessionBus bus;
    testenv::DevServerProcess server;
    QProcess agent;
    QString appPath;
    QString logFolder;
    QString updaterRecord;
};

}  // namespace

TEST_F(UpdateHandOver, WithTheTaskTheManagerStartsTheUpdaterOnce) {
    // Each entry has the form unit=program, here the updater in the installation folder. The run
    // is then recorded as "user-manager 0", and a direct start by the agent on top of it would add
    // an "agent 0" line.
    testenv::FakeUserManager manager(bus, {kUnit + u'=' + appPath + QStringLiteral("/Patchwell")});
    ASSERT_TRUE(manager.isReady());
    publish("1.0.0.2\n");
    startAgent();
    expectEndsForUpdate();
    EXPECT_EQ(updaterRuns(), QStringList{QStringLiteral("user-manager 0")});
    EXPECT_EQ(manager.calls(),
              QStringList{QStringLiteral("StartUnit %1 replace from Miruon").arg(kUnit)});
}

TEST_F(UpdateHandOver, AMissingUnitTriesSystemctlAndStartsTheUpdaterDirectly) {
    // The manager is on the bus but knows no units, so both attempts to start the unit reach it
    // and neither runs the updater.
    testenv::FakeUserManager manager(bus, {});
    ASSERT_TRUE(manager.isReady());
    publish("1.0.0.2\n");
    startAgent();
    expectEndsForUpdate();
    EXPECT_EQ(updaterRuns(), QStringList{QStringLiteral("agent 0")});
    // The updater's record can be there before the second call is. Waiting for at least two calls,
    // not exactly two, leaves a third one to fail the comparison below.
    EXPECT_TRUE(testenv::waitUntil([&] { return manager.calls().size() >= 2; }));
    EXPECT_EQ(manager.calls(),
              QStringList({QStringLiteral("StartUnit %1 replace from Miruon").arg(kUnit),
                           QStringLiteral("StartUnit %1 replace from systemctl").arg(kUnit)}));
}

// Nothing on the test's bus takes the manager's part here, so the single "agent 0" line can come
// only from the direct start.
TEST_F(UpdateHandOver, WithoutAManagerTheUpdaterIsStartedDirectly) {
    publish("1.0.0.2\n");
    startAgent();
    expectEndsForUpdate();
    EXPECT_EQ(updaterRuns(), QStringList{QStringLiteral("agent 0")});
}

// With the same version, or started again by the updater after an update that installed
// nothing, the agent runs on without handing over.
TEST_F(UpdateHandOver, WithoutAnUpdateDueTheAgentStartsNothingAndGoesOn) {
    // The manager knows the unit, so a hand-over that should not happen would succeed and show in
    // both its calls and the updater's record.
    testenv::FakeUserManager manager(bus, {kUnit + u'=' + appPath + QStringLiteral("/Patchwell")});
    ASSERT_TRUE(manager.isReady());
    // The first case also covers a version file that ends in CR LF. The second publishes a newer
    // version on purpose, so that only the argument holds the agent back, and its zero requests
    // show that the server was not even asked.
    const struct {
        const char* what;
        QByteArray version;
        QStringList arguments;
        QStringList log;
        int versionRequests;
    } cases[] = {
        {"the same version",
         "1.0.0.1\r\n",
         {},
         {QStringLiteral(">> 미르온"), QStringLiteral("Version: Client(1.0.0.1), Server(1.0.0.1)")},
         1},
        {"no update check",
         "1.0.0.2\n",
         {QStringLiteral("/NoUpdateCheck")},
         {QStringLiteral(">> 미르온")},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The server and both logs start afresh for each case, so the messages and requests
        // counted below belong to this run alone.
        server.stop();
        QFile::remove(logFolder + QStringLiteral("/App.log"));
        QFile::remove(server.dataFolder() + QStringLiteral("/requests.log"));
        publish(c.version);
        startAgent(c.arguments);
        // The main dialog hears other processes through the relay window.
        ASSERT_TRUE(testenv::waitUntil([] {
            return !platform::findEndpoints(QStringLiteral("CMsgRelayWnd"), 1000).empty();
        })) << "the main window listens";
        EXPECT_EQ(logMessages(), c.log);
        EXPECT_EQ(agent.state(), QProcess::Running);
        // This wait is expected to run out, so it is kept short: 500 ms and the 300 ms pause
        // instead of the usual five seconds.
        EXPECT_TRUE(updaterRuns(500).isEmpty()) << "past the check, a start would have come";
        EXPECT_TRUE(manager.calls().isEmpty());
        int versionRequests = 0;
        // Each comparison adds 1 for a request whose path ends in /version.ini and 0 for any
        // other.
        for (const auto& record : server.records())
            versionRequests += record.toObject()[QStringLiteral("path")].toString().endsWith(
                QStringLiteral("/version.ini"));
        EXPECT_EQ(versionRequests, c.versionRequests);

        ::kill(pid_t(agent.processId()), SIGTERM);
        // The same QProcess starts the agent of the next case, so this one must have ended first.
        ASSERT_TRUE(agent.waitForFinished(5000));
        EXPECT_EQ(agent.exitCode(), 0);
    }
}
