// The agent started as a member's desktop starts it: real processes, each test's own registry,
// runtime folder, log and browser, and a web server on loopback.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <functional>
#include <mutex>

#include "platform/files/RuntimeDir.h"
#include "platform/ipc/IpcClient.h"
#include "platform/registry/HiveFile.h"
#include "platform/registry/Registry.h"
#include "tests/common/EventWait.h"
#include "tests/common/HttpTestServer.h"
#include "tests/common/IsolatedFolders.h"
#include "tests/common/SilentServer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/e2e/PrivateMount.h"

using namespace std::chrono_literals;

namespace {

// Runs the agent's executable as child processes and judges it from outside: by exit code and
// output, by the App.log it writes, by the addresses a browser script notes and by the requests a
// loopback web server counts. The fixture sets this up for each test and start() hands its
// environment to the new process, so a test has to change the environment or the registry before
// it starts the agent. Tests then poll for the opening log line or the listening endpoint before
// they act. terminate() checks for a clean end, and TearDown kills what still runs.
const QString kHomePage = QStringLiteral("https://home.test/miruon");

// The test body and the web server's handler run on different threads. What they share is guarded
// by `mutex`, or atomic in the case of the status.
class AgentStartup : public ::testing::Test {
protected:
    void SetUp() override {
        logFolder = testenv::root() + QStringLiteral("/logs");
        QDir().mkpath(logFolder);
        setLogPath(logFolder);

        // A browser that notes each address it is asked to open.
        browserLog = testenv::root() + QStringLiteral("/browser.log");
        const QString browser = testenv::root() + QStringLiteral("/browser");
        // The script appends its first argument as one line per call, so repeated openings add up.
        // arg() fills only the %1 with the log's path and leaves printf's %s alone.
        testenv::writeFile(
            browser,
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(browserLog).toUtf8());
        // setPermissions replaces the whole mode, so read and write are named along with the
        // execute bit, without which the script could not be launched.
        QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Notes when each request came before answering. The body is the same whatever the status,
        // so versionStatus alone decides whether the agent sees a success.
        server.server().Get("/media/install/miruon/version.ini",
                            [this](const httplib::Request&, httplib::Response& response) {
                                std::lock_guard lock(mutex);
                                versionRequests.push_back(std::chrono::steady_clock::now());
                                response.status = versionStatus;
                                response.set_content("1.0.0.1", "text/plain");
                            });
        server.start();

        // A copy taken once per test. Later changes to `environment` reach only the agents started
        // after them.
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MIRUON_SERVICE_BASE_URL"),
                           QString::fromStdString(server.url("")));
        environment.insert(QStringLiteral("MIRUON_HOME_PAGE_URL"), kHomePage);
        environment.insert(QStringLiteral("BROWSER"), browser);
        // With both display variables gone and Qt's offscreen platform chosen, an agent runs
        // without a screen and puts no window on the desktop of whoever runs the tests.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    // Runs after a failed assertion too, so an agent that a test left behind cannot go on into the
    // next one. The wait after kill() lets the process end before the fixture's members are
    // destroyed.
    void TearDown() override {
        for (auto& agent : agents) {
            if (agent->state() != QProcess::NotRunning) {
                agent->kill();
                agent->waitForFinished();
            }
        }
    }

    // Has to run before start() to matter to that agent. It returns void because the ASSERT_
    // macros need it, and a failed one leaves this function only, not its caller.
    static void setLogPath(const QString& folder) {
        platform::RegKey key;
        ASSERT_EQ(key.create(QStringLiteral("Software\\Orvelle\\Miruon"), platform::KEY_ALL_ACCESS),
                  platform::ERROR_SUCCESS);
        ASSERT_EQ(key.setText(QStringLiteral("LogPath"), folder), platform::ERROR_SUCCESS);
    }

    // Forwarded output shows in the test's; captured output can be read back. `program` may
    // start the agent, named in the arguments, in a place of its own.
    QProcess& start(const QStringList& arguments = {},
                    QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels,
                    const QString& program = QStringLiteral(MIRUON_PATH)) {
        // Held by pointer so that the reference returned for one agent stays valid when a later
        // start() makes the vector grow.
        agents.push_back(std::make_unique<QProcess>());
        QProcess& agent = *agents.back();
        agent.setProcessEnvironment(environment);
        agent.setProcessChannelMode(channels);
        agent.start(program, arguments);
        // Tells only that the program was launched. Whether the agent is ready has to be polled
        // for, with mainWindowListens() or the log.
        EXPECT_TRUE(agent.waitForStarted());
        return agent;
    }
    // For a launcher that starts the agent in turn: names the program without having to spell out
    // the channel mode.
    QProcess& start(const QStringList& arguments, const QString& program) {
        return start(arguments, QProcess::ForwardedChannels, program);
    }

    // Ends a running agent as a desktop does at log-out.
    static void terminate(QProcess& agent) {
        ::kill(pid_t(agent.processId()), SIGTERM);
        // A process that SIGTERM kills outright is reported as CrashExit, so these checks hold
        // only if the agent catches the signal and leaves by itself with 0.
        EXPECT_TRUE(agent.waitForFinished(5000));
        EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(agent.exitCode(), 0);
    }

    QString appLog(const QString& folder) const {
        return QString::fromUtf8(testenv::readFile(folder + QStringLiteral("/App.log")));
    }
    QString appLog() const { return appLog(logFolder); }

    // True once an endpoint of that name is found, whichever agent owns it. With one agent already
    // listening it says nothing about a second, so tests of a second one look at its exit or the
    // log.
    bool mainWindowListens() const {
        return !platform::findEndpoints(QStringLiteral("CMsgRelayWnd"), 1000).empty();
    }

    // One entry per browser call, in order, repeats included. Skipping empty parts drops the piece
    // after the last newline, and would also drop a call made with an empty address.
    QStringList openedAddresses() const {
        return QString::fromUtf8(testenv::readFile(browserLog)).split(u'\n', Qt::SkipEmptyParts);
    }

    size_t versionRequestCount() {
        std::lock_guard lock(mutex);
        return versionRequests.size();
    }

    testenv::IsolatedFolders folders;  // first: everything below lives in them
    QString logFolder;
    QString browserLog;
    testenv::HttpTestServer server;
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> versionRequests;
    // Atomic because the test sets it while the handler may be reading it on the server's thread.
    std::atomic<int> versionStatus{200};
    QProcessEnvironment environment;
    // Keeps finished agents as well as running ones, so their state and output can still be read
    // until the test ends.
    std::vector<std::unique_ptr<QProcess>> agents;
};

}  // namespace

// The first agent must listen before the second starts, or there would be nobody to hand over to.
// Two rounds show that the first agent still takes hand-overs after it has served one.
TEST_F(AgentStartup, ASecondStartEndsAtOnceAndTheFirstOpensTheHomePage) {
    QProcess& first = start();
    ASSERT_TRUE(testenv::waitUntil([&] { return mainWindowListens(); })) << appLog().toStdString();
    const QString logBefore = appLog();

    for (int i = 1; i <= 2; ++i) {
        QElapsedTimer took;
        took.start();
        QProcess& second = start();
        ASSERT_TRUE(second.waitForFinished(5000));
        // The wait above allows 5 s and this only 1 s, so a slow hand-over is reported as a failed
        // limit while the test goes on.
        EXPECT_LT(took.elapsed(), 1000);
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        // Polled, because the browser script is a process of its own and may write its line after
        // the second agent has ended. The list keeps growing, so round 1 waits for one address and
        // round 2 for two.
        ASSERT_TRUE(testenv::waitUntil([&] { return openedAddresses().size() == qsizetype(i); }))
            << i;
    }
    EXPECT_EQ(openedAddresses(), QStringList({kHomePage, kHomePage}));
    EXPECT_EQ(appLog(), logBefore) << "a second start writes nothing to the log";
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(AgentStartup, ATypeSwitchRunsBesideTheFirst) {
    start();
    ASSERT_TRUE(testenv::waitUntil([&] { return mainWindowListens(); }));
    QProcess& beside = start({QStringLiteral("--type=renderer")});
    // waitForFinished returns false when the time runs out, which here is the wanted result: 1.5 s
    // on, the process has not handed over and ended.
    EXPECT_FALSE(beside.waitForFinished(1500)) << "still running";
    EXPECT_TRUE(openedAddresses().isEmpty());
    // Both agents write to the same App.log, so the second opening line shows that the one with
    // the switch came up fully too.
    EXPECT_TRUE(
        testenv::waitUntil([&] { return appLog().count(QStringLiteral(">> 미르온")) == 2; }));
}

TEST_F(AgentStartup, TheLogOpensAndClosesInThePatternsFormat) {
    QProcess& agent = start();
    ASSERT_TRUE(testenv::waitUntil([&] { return mainWindowListens(); }));
    terminate(agent);

    // Between the two, the one line that says the test's desktop has no keyring.
    const QStringList lines = appLog().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << appLog().toStdString();
    // The level is padded to five characters, then " : " follows: from "INFO  : >> 미르온" group 1
    // takes "INFO " and group 2 takes ">> 미르온". A line that does not match gives empty captures,
    // and so fails the comparisons below.
    const QRegularExpression format(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}: (INFO |WARN ) : (.*)$)"));
    EXPECT_EQ(format.match(lines[0]).captured(2), QStringLiteral(">> 미르온"))
        << lines[0].toStdString();
    EXPECT_EQ(format.match(lines[1]).captured(1), QStringLiteral("WARN "));
    EXPECT_TRUE(format.match(lines[1]).captured(2).startsWith(QStringLiteral("Password: ")))
        << lines[1].toStdString();
    EXPECT_EQ(format.match(lines[2]).captured(2), QStringLiteral("<< 미르온"))
        << lines[2].toStdString();
}

TEST_F(AgentStartup, StartedWithWindowsItGoesOnAsSoonAsTheServerAnswers) {
    QElapsedTimer took;
    took.start();
    start({QStringLiteral("/AutoStart")});
    ASSERT_TRUE(testenv::waitUntil([&] { return appLog().contains(QStringLiteral(">> 미르온")); }));
    EXPECT_LT(took.elapsed(), 5000);
    // The server answers 200 from the start, so a single request must be enough. A second one
    // would mean the agent retried after a success.
    EXPECT_EQ(versionRequestCount(), 1u);
}

TEST_F(AgentStartup, StartedWithWindowsItRetriesEveryTwoSecondsForThirtySeconds) {
    // Any request now fails at once, so the time measured is made up of the agent's pauses and not
    // of waiting for answers.
    versionStatus = 404;
    QElapsedTimer took;
    took.start();
    start({QStringLiteral("/AutoStart")});
    // The limit lies well above the 36 s checked below, so an agent that is somewhat late fails
    // with its measured time instead of just running out of the wait.
    ASSERT_TRUE(
        testenv::waitUntil([&] { return appLog().contains(QStringLiteral(">> 미르온")); }, 45000));
    const qint64 waited = took.elapsed();
    EXPECT_GT(waited, 30000);
    EXPECT_LT(waited, 36000);

    std::lock_guard lock(mutex);
    // A try at 0 s and one every 2 s make 15 by 28 s, and 16 with one at 30 s. The bounds of 14
    // and 17 leave room for a slow machine.
    ASSERT_GE(versionRequests.size(), 14u);
    EXPECT_LE(versionRequests.size(), 17u);
    for (size_t i = 1; i < versionRequests.size(); ++i) {
        const auto gap = versionRequests[i] - versionRequests[i - 1];
        // The lower bound catches tries that follow each other without the pause; the upper one
        // allows 0.6 s for the request itself and for scheduling.
        EXPECT_GE(gap, 1900ms);
        EXPECT_LE(gap, 2600ms);
    }
}

TEST_F(AgentStartup, StartedWithWindowsASilentServerHoldsItUpThirtySecondsAtMost) {
    const testenv::SilentServer silent;
    // Replaces the address from SetUp, so the agent's requests go to the silent server and
    // versionRequests stays empty in this test.
    environment.insert(QStringLiteral("MIRUON_SERVICE_BASE_URL"),
                       QString::fromStdString(silent.url("")));
    QElapsedTimer took;
    took.start();
    QProcess& agent = start({QStringLiteral("/AutoStart")});
    ASSERT_TRUE(
        testenv::waitUntil([&] { return appLog().contains(QStringLiteral(">> 미르온")); }, 40000));
    // Measured from outside the process: its start and the log poll add up to a few seconds on
    // a loaded machine. A request left to run past the deadline would add its own timeout.
    EXPECT_LE(took.elapsed(), 34000) << "start-up goes on by 30 s";
    EXPECT_GE(took.elapsed(), 29500) << "it waited for the server";
    // Start-up must not stop at the log line: the agent has to get as far as listening although it
    // never had an answer.
    EXPECT_TRUE(testenv::waitUntil([&] { return mainWindowListens(); }));
    EXPECT_EQ(agent.state(), QProcess::Running);
}

TEST_F(AgentStartup, ATerminationSignalDuringTheWaitEndsTheAgentWithinASecond) {
    const testenv::SilentServer silent;
    versionStatus = 404;
    const struct {
        const char* during;
        std::string server;
    } cases[] = {
        {"a request that the server never answers", silent.url("")},
        {"the pause between two tries", server.url("")},
    };
    for (const auto& c : cases) {
        environment.insert(QStringLiteral("MIRUON_SERVICE_BASE_URL"),
                           QString::fromStdString(c.server));
        // The count carries over between cases, so the second one waits for it to rise above this
        // value and not for a fixed number.
        const size_t requestsBefore = versionRequestCount();
        QProcess& agent = start({QStringLiteral("/AutoStart")});
        // The fixture's server sees nothing of a request to the silent one, so a fixed 1.5 s has
        // to bring the agent into it. In the other case the request is seen and refused with 404,
        // and 200 ms later the agent is inside its 2 s pause.
        if (c.server == silent.url("")) {
            QThread::msleep(1500);
        } else {
            ASSERT_TRUE(testenv::waitUntil([&] { return versionRequestCount() > requestsBefore; }));
            QThread::msleep(200);
        }
        // An agent that had already ended would make the time measured below meaningless.
        ASSERT_EQ(agent.state(), QProcess::Running) << c.during;

        QElapsedTimer took;
        took.start();
        ::kill(pid_t(agent.processId()), SIGTERM);
        ASSERT_TRUE(agent.waitForFinished(5000)) << c.during;
        EXPECT_LT(took.elapsed(), 1000) << c.during;
        EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit) << c.during;
        EXPECT_EQ(agent.exitCode(), 0) << c.during;
    }
}

namespace {

// The permission bits including setuid, setgid and sticky, without the file type. A path that
// cannot be examined gives 0, which never equals the 0700 asked for, so a folder that was not made
// fails the check.
mode_t folderMode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

TEST_F(AgentStartup, TheLogGoesToTheStateFolderOrToTheNamedFolderMadeOnDemand) {
    const QString home = qEnvironmentVariable("HOME");
    const QString state = testenv::root() + QStringLiteral("/state");
    const QString notYet = testenv::root() + QStringLiteral("/not/made/yet");
    const struct {
        const char* what;
        QString logPath;
        QString stateHome;  // empty: not set
        QString expected;
        QStringList privateFolders;
    } cases[] = {
        {"no LogPath",
         QString(),
         state,
         state + QStringLiteral("/orvelle/Miruon"),
         {state, state + QStringLiteral("/orvelle"), state + QStringLiteral("/orvelle/Miruon")}},
        {"no LogPath and no XDG_STATE_HOME",
         QString(),
         QString(),
         home + QStringLiteral("/.local/state/orvelle/Miruon"),
         {home + QStringLiteral("/.local/state"), home + QStringLiteral("/.local/state/orvelle"),
          home + QStringLiteral("/.local/state/orvelle/Miruon")}},
        {"a LogPath folder not made yet", notYet, state, notYet, {notYet}},
    };
    // Removed so that the agent has to make these folders itself; the modes checked below are then
    // its own doing and not left from before.
    QDir(home + QStringLiteral("/.local/state")).removeRecursively();
    for (const auto& c : cases) {
        setLogPath(c.logPath);
        if (c.stateHome.isEmpty())
            environment.remove(QStringLiteral("XDG_STATE_HOME"));
        else
            environment.insert(QStringLiteral("XDG_STATE_HOME"), c.stateHome);

        QProcess& agent = start();
        ASSERT_TRUE(testenv::waitUntil([&] {
            return appLog(c.expected).contains(QStringLiteral(">> 미르온"));
        })) << c.what;
        for (const QString& folder : c.privateFolders)
            EXPECT_EQ(folderMode(folder), 0700u) << c.what << ": " << folder.toStdString();
        // The opening log line does not say that the agent listens yet. Waiting for that lets
        // terminate() meet a fully started agent, which must be gone before the next round, or the
        // next start would only hand over to it.
        ASSERT_TRUE(testenv::waitUntil([&] { return mainWindowListens(); })) << c.what;
        terminate(agent);
        EXPECT_TRUE(appLog(c.expected).contains(QStringLiteral("<< 미르온"))) << c.what;
    }
}

TEST_F(AgentStartup, ALogFolderThatCannotBeMadeIsReportedAndTheAgentRunsOn) {
    const QString notAFolder = testenv::root() + QStringLiteral("/plain-file");
    testenv::writeFile(notAFolder, "a file, not a folder");
    // A path below a plain file cannot be created by any user, root included, so the failure does
    // not depend on who runs the test.
    setLogPath(notAFolder + QStringLiteral("/logs"));
    // Separate channels keep standard error in the QProcess, where it can still be read after the
    // agent has ended.
    QProcess& agent = start({}, QProcess::SeparateChannels);
    ASSERT_TRUE(testenv::waitUntil([&] { return mainWindowListens(); }));
    terminate(agent);
    // Qt's offscreen platform has its own notes; the agent says one line.
    const QStringList agentLines = QString::fromLocal8Bit(agent.readAllStandardError())
                                       .split(u'\n', Qt::SkipEmptyParts)
                                       .filter(QRegularExpression(QStringLiteral("^Miruon")));
    EXPECT_EQ(agentLines,
              QStringList{
                  QStringLiteral("Miruon: the log folder %1/logs cannot be made").arg(notAFolder)});
}

// The settings cannot be read: the agent runs on its defaults, its log in the default folder,
// and one ERROR line there says why; the hive stays as the member left it.
TEST_F(AgentStartup, AHiveThatCannotBeReadIsNamedInOneErrorLineAndStaysAsItWas) {
    const QString hive = platform::hiveFilePath();
    const QString defaultLog =
        qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/orvelle/Miruon");
    const struct {
        const char* what;
        // Spoils the hive after setLogPath() has written a good one.
        std::function<void()> make;
        QString reason;
    } cases[] = {
        {"a folder", [&] { QFile::remove(hive), QDir().mkdir(hive); },
         QStringLiteral("the registry file %1 is a folder").arg(hive)},
        {"unreadable", [&] { ::chmod(QFile::encodeName(hive).constData(), 0); },
         QStringLiteral("the registry file %1 cannot be read (").arg(hive)},
        {"not a registry file", [&] { testenv::writeFile(hive, "not a registry file\n"); },
         QStringLiteral("the registry file %1 cannot be read: line 1: ").arg(hive)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the folder that the first case put in the hive's place. On a plain file rmdir
        // fails and changes nothing, so the call does no harm in the other rounds.
        QDir().rmdir(hive);
        // The hive names logFolder before it is spoilt, so log lines turning up in the default
        // folder show that the agent really went without its settings.
        setLogPath(logFolder);
        c.make();
        const QByteArray before = testenv::readFile(hive);
        // The default log grows from case to case. Remembering its length in characters lets mid()
        // below cut out what this round's agent wrote, so the count of one ERROR is per case.
        const qsizetype logBefore = appLog(defaultLog).size();
        QProcess& agent = start();
        ASSERT_TRUE(testenv::waitUntil([&] { return mainWindowListens(); }));
        terminate(agent);
        const QString log = appLog(defaultLog).mid(logBefore);
        EXPECT_EQ(log.count(QStringLiteral("ERROR")), 1) << log.toStdString();
        // The reason is compared only up to where it is fixed: the unreadable case stops at "(",
        // which leaves the system's own error text open.
        EXPECT_TRUE(log.contains(QStringLiteral("ERROR  : Settings: ") + c.reason))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("; the agent goes on with its defaults")));
        EXPECT_EQ(testenv::readFile(hive), before);
        ::chmod(QFile::encodeName(hive).constData(), 0600);
    }
}

// Without $XDG_RUNTIME_DIR, /tmp/orvelle-<uid> made first by another user is left alone: the
// agents take a folder of the member's own, and one of them runs.
TEST_F(AgentStartup, WithoutARuntimeDirectoryAnotherUsersFolderIsLeftAloneAndOneAgentRuns) {
    if (::getuid() != 0)
        GTEST_SKIP() << "a folder of another user, in a mount of the test's own, needs root";
    const QString squatted = QStringLiteral("/tmp/orvelle-%1").arg(::getuid());
    // Asked before the folder is made, so the end of the test removes it only if the test created
    // it.
    const bool existed = QFileInfo::exists(squatted);
    // The mount point only; what the agents see there is the test's own.
    ::mkdir(QFile::encodeName(squatted).constData(), 0700);
    const testenv::PrivateMount tmp(squatted, 1 << 20);
    ASSERT_TRUE(tmp.refusal().isEmpty()) << tmp.refusal().toStdString();
    // The path under which the test itself reaches what the agents see at `squatted`.
    const QByteArray seen = QFile::encodeName(tmp.outside(squatted));
    // Any owner other than the user running the test will do; that user is root here, with the id
    // 0.
    ASSERT_EQ(::chown(seen.constData(), 4242, 4242), 0);
    // Open to everyone, so if the agents stay out it is because of the owner and not because
    // writing there would fail.
    ASSERT_EQ(::chmod(seen.constData(), 0777), 0);

    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QStringList launcher = tmp.launcher();
    // The launcher's first entry is the program to run and the rest are its arguments; the agent's
    // path goes last.
    QProcess& first = start(launcher.mid(1) << QStringLiteral(MIRUON_PATH), launcher.first());
    ASSERT_TRUE(testenv::waitUntil([&] { return appLog().contains(QStringLiteral(">> 미르온")); }));
    const QString own = platform::replacementRuntimeFolder();
    // QDir::System is the filter that lists sockets; without it the entries would not show up.
    EXPECT_TRUE(testenv::waitUntil([&] {
        return !QDir(own).entryList({QStringLiteral("wnd-*.sock")}, QDir::System).isEmpty();
    })) << "the agent listens in the member's own folder";

    // Started through the same launcher, so it sees the same foreign folder. It can hand over only
    // if it arrives at the same replacement folder as the first agent, which the opened home page
    // confirms.
    QProcess& second = start(launcher.mid(1) << QStringLiteral(MIRUON_PATH), launcher.first());
    EXPECT_TRUE(second.waitForFinished(5000)) << "a second agent runs";
    EXPECT_TRUE(testenv::waitUntil([&] { return openedAddresses() == QStringList{kHomePage}; }));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(QDir(tmp.outside(squatted)).isEmpty()) << "nothing went into the other's folder";
    terminate(first);
    if (!existed)
        ::rmdir(QFile::encodeName(squatted).constData());
}

TEST_F(AgentStartup, TheLogRollsOverAtOneMebibyteKeepingOneBackup) {
    constexpr qint64 kLimit = 1048576;
    const QString log = logFolder + QStringLiteral("/App.log");
    const QString backup = log + QStringLiteral(".1");
    const QByteArray olderBackup = "the older backup\n";
    const struct {
        // 1048576 - 400 leaves 400 bytes, room for the few short lines of one run. 1048576 - 20
        // leaves 20, fewer than the 23 characters of the time stamp that begins the first line.
        qint64 earlierBytes;  // the first line written brings it over the limit or not
        bool rollsOver;
    } cases[] = {{kLimit - 400, false}, {kLimit - 20, true}};
    for (const auto& c : cases) {
        // One byte less of filler plus the newline gives exactly earlierBytes, as a single
        // complete line.
        const QByteArray earlier = QByteArray(c.earlierBytes - 1, 'x') + '\n';
        testenv::writeFile(log, earlier);
        // Written anew for each case: it must survive when the log stays under the limit and be
        // replaced when it rolls over.
        testenv::writeFile(backup, olderBackup);
        QProcess& agent = start();
        ASSERT_TRUE(testenv::waitUntil([&] { return mainWindowListens(); }));
        terminate(agent);

        const QString current = appLog();
        const QByteArray kept = testenv::readFile(backup);
        if (c.rollsOver) {
            EXPECT_TRUE(kept.startsWith(earlier)) << "the full log became the backup";
            // The line is written first and the files change places afterwards, so the backup ends
            // with the opening line and the new log holds only what came later.
            EXPECT_TRUE(QString::fromUtf8(kept).endsWith(QStringLiteral(">> 미르온\n")))
                << "with the line that crossed the limit";
            EXPECT_FALSE(current.contains(QStringLiteral("xxxxxxxx")))
                << "none of the earlier bytes";
            EXPECT_TRUE(current.endsWith(QStringLiteral("<< 미르온\n"))) << current.toStdString();
        } else {
            EXPECT_TRUE(current.startsWith(QString::fromLatin1(earlier)));
            EXPECT_TRUE(current.contains(QStringLiteral(">> 미르온")));
            EXPECT_TRUE(current.endsWith(QStringLiteral("<< 미르온\n")));
            EXPECT_EQ(kept, olderBackup);
        }
        EXPECT_FALSE(QFile::exists(log + QStringLiteral(".2"))) << "one backup only";
    }
}

TEST_F(AgentStartup, HelpAndVersionAnswerAndEndBeforeAnythingElse) {
    // A running agent makes a wrongly attempted hand-over visible: it would open the home page.
    QProcess& first = start();
    ASSERT_TRUE(testenv::waitUntil([&] { return mainWindowListens(); }));
    const QString logBefore = appLog();
    // SetUp has already removed the display variables, so the processes started from here have no
    // platform to show anything on. The first agent keeps the environment it was started with.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));  // asking needs no display

    const QString stateFolder = qEnvironmentVariable("XDG_STATE_HOME");
    // The last pair shows that the question wins over a valid switch beside it: with /AutoStart
    // obeyed, a request would reach the server, and the count is checked below.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("-h")},
          QStringList{QStringLiteral("/help")}, QStringList{QStringLiteral("/?")},
          QStringList{QStringLiteral("/AutoStart"), QStringLiteral("--help")}}) {
        QProcess& asking = start(arguments, QProcess::SeparateChannels);
        ASSERT_TRUE(asking.waitForFinished(1000)) << arguments.join(u' ').toStdString();
        EXPECT_EQ(asking.exitCode(), 0);
        const QString help = QString::fromLocal8Bit(asking.readAllStandardOutput());
        // The last part is the default log folder worked out from this run's environment, so the
        // help must build that line when asked and not print a fixed text.
        for (const QString& part :
             {QStringLiteral("Usage: Miruon"), QStringLiteral("tray agent"),
              QStringLiteral("/AutoStart"), QStringLiteral("--type=VALUE"),
              QStringLiteral("--help"), QStringLiteral("--version"), QStringLiteral("LogPath"),
              stateFolder + QStringLiteral("/orvelle/Miruon")}) {
            EXPECT_TRUE(help.contains(part)) << part.toStdString() << " in\n" << help.toStdString();
        }
        EXPECT_EQ(QString::fromLocal8Bit(asking.readAllStandardError()), QString());
    }

    QProcess& version = start({QStringLiteral("--version")}, QProcess::SeparateChannels);
    ASSERT_TRUE(version.waitForFinished(1000));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(version.readAllStandardOutput()),
              QStringLiteral("Miruon " PROJECT_VERSION_TEXT "\n"));

    EXPECT_EQ(versionRequestCount(), 0u) << "no network wait";
    EXPECT_TRUE(openedAddresses().isEmpty()) << "no single-instance hand-over";
    EXPECT_EQ(appLog(), logBefore);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(AgentStartup, AnArgumentItDoesNotTakeIsToldInOneLineAndEndsItWithTwo) {
    QProcess& first = start();
    ASSERT_TRUE(testenv::waitUntil([&] { return mainWindowListens(); }));
    const QString logBefore = appLog();
    // "/Auto" shows that a shortened switch is not accepted and that a good one before it does not
    // help; "-type=x" that this switch needs both dashes. A word without "-" or "/" is called an
    // argument, not a switch.
    const struct {
        QStringList arguments;
        const char* line;
    } cases[] = {
        {{QStringLiteral("--bogus")}, R"(unknown switch "--bogus")"},
        {{QStringLiteral("/AutoStart"), QStringLiteral("/Auto")}, R"(unknown switch "/Auto")"},
        {{QStringLiteral("drawing.dxf")}, R"(unknown argument "drawing.dxf")"},
        {{QStringLiteral("-type=x")}, R"(unknown switch "-type=x")"},
    };
    for (const auto& c : cases) {
        QProcess& wrong = start(c.arguments, QProcess::SeparateChannels);
        ASSERT_TRUE(wrong.waitForFinished(1000)) << c.line;
        // 2 sets a wrong command line apart from the 1 that a missing display gives.
        EXPECT_EQ(wrong.exitCode(), 2) << c.line;
        EXPECT_EQ(QString::fromLocal8Bit(wrong.readAllStandardError()),
                  QStringLiteral("Miruon: %1; \"Miruon --help\" lists what it takes\n")
                      .arg(QString::fromUtf8(c.line)));
    }
    EXPECT_TRUE(openedAddresses().isEmpty()) << "nothing went to the running agent";
    EXPECT_EQ(appLog(), logBefore);

    // The switches as they may be written, in any letter case after "/" or "-": a second
    // start as any other, handed over to the running agent.
    for (const QString& written :
         {QStringLiteral("-autostart"), QStringLiteral("/NOUPDATECHECK")}) {
        QProcess& second = start({written}, QProcess::SeparateChannels);
        ASSERT_TRUE(second.waitForFinished(5000)) << written.toStdString();
        EXPECT_EQ(second.exitCode(), 0) << written.toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(second.readAllStandardError()), QString());
    }
    // Exactly two, one for each spelling above; the refused command lines added none.
    EXPECT_TRUE(testenv::waitUntil([&] { return openedAddresses().size() == 2; }));
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(AgentStartup, WithoutADisplayItSaysSoInOneLineAndEnds) {
    // SetUp chose the offscreen platform, which would let the agent start without any display, so
    // that variable has to go as well.
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(variable));
    QProcess& agent = start({}, QProcess::SeparateChannels);
    ASSERT_TRUE(agent.waitForFinished(5000));
    EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(agent.exitCode(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(agent.readAllStandardError()),
              QStringLiteral("Miruon needs a graphical desktop session, and neither DISPLAY nor "
                             "WAYLAND_DISPLAY is set.\n"));
    EXPECT_EQ(QString::fromLocal8Bit(agent.readAllStandardOutput()), QString());
    // SetUp made the folder, so a missing file means that the agent ended before it wrote to its
    // log.
    EXPECT_FALSE(QFile::exists(logFolder + QStringLiteral("/App.log")));
}
