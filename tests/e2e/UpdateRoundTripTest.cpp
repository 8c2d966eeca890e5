// The whole update as a member lives it, on a private X display with a window manager and a
// tray host, a session bus with a stand-in user manager, and an account of each case's own:
// version 1 installed by the built MiruonSetup, its agent started at log-in against the
// devserver that publishes version 2, the updater's dialog, and what runs afterwards.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <memory>

#include "platform/files/FileVersion.h"
#include "platform/ipc/IpcClient.h"
#include "platform/registry/Registry.h"
#include "platform/scheduler/UnitName.h"
#include "setup/install/InstallLayout.h"
#include "tests/common/EventWait.h"
#include "tests/common/IsolatedFolders.h"
#include "tests/common/RunningPrograms.h"
#include "tests/common/SessionBus.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/X11Environment.h"
#include "tests/devserver/DevServerProcess.h"
#include "tests/setup/SetupFixture.h"
#include "tests/updater/SetupPrograms.h"

namespace {

using testenv::runningProgram;
using testenv::waitUntil;
using testenv::x11;

const QString kSetup = QStringLiteral(OUTPUT_DIR "/MiruonSetup");
const QString kNextSetup = QStringLiteral(NEXT_SETUP);
const QString kFirstVersion = QStringLiteral(PROJECT_VERSION_TEXT);
const QString kNextVersion = QStringLiteral("1.0.0.2");
const QString kSettingsKey = QStringLiteral("Software\\Orvelle\\Miruon");
const QString kUnit =
    platform::taskUnitName(QStringLiteral("Patchwell-{23C46D71-E6F1-4E3D-98F1-706B65EF9765}"));

QString fileVersion(const QString& path) {
    platform::FileVersionInfo info;
    return platform::readFileVersion(path, info) ? platform::formatFileVersion(info) : QString();
}

// The INFO messages of the agent's log, oldest first.
QStringList agentMessages(const QString& log) {
    static const QRegularExpression line(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}: INFO  : (.*)$)"),
        QRegularExpression::MultilineOption);
    QStringList messages;
    const QString text = QString::fromUtf8(testenv::readFile(log));
    for (auto match = line.globalMatch(text); match.hasNext();)
        messages << match.next().captured(1);
    return messages;
}

// "LEVEL message" for each line of the updater's logs in `folder`.
QStringList updaterLines(const QString& folder) {
    static const QRegularExpression line(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} +(\w+) : (.*)\r$)"),
        QRegularExpression::MultilineOption);
    QStringList lines;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("Patchwell-*.log")})) {
        const QString log = QString::fromUtf8(testenv::readFile(folder + u'/' + name));
        for (auto match = line.globalMatch(log); match.hasNext();) {
            const auto next = match.next();
            lines << next.captured(1) + u' ' + next.captured(2);
        }
    }
    return lines;
}

// A member's account with version 1 installed and its agent ended, as it is before log-in.
class Account {
public:
    Account() : m_layout(setup::InstallLayout::current()) {}
    ~Account() {
        m_agent.kill();
        m_agent.waitForFinished();
        testenv::endProgram(agent());
        // An updater or a setup program left by a failed case ends with the account.
        testenv::endProgram(m_layout.program(QStringLiteral("Patchwell")));
        testenv::endProgram(m_layout.defaultTempPath + QStringLiteral("/MiruonSetup"));
    }

    QString agent() const { return m_layout.program(QStringLiteral("Miruon")); }
    const setup::InstallLayout& layout() const { return m_layout; }
    QString agentLog() const { return m_layout.defaultLogPath + QStringLiteral("/App.log"); }
    testenv::DevServerProcess& server() { return m_server; }
    const testenv::FakeUserManager& manager() const { return *m_manager; }

    // MiruonSetup /S, against a server that publishes the version installed so the agent it
    // starts stays; then the member's number is stored and the agent ended.
    void installFirstVersion() {
        ASSERT_FALSE(m_bus.address().isEmpty()) << "dbus-daemon did not start";
        m_server.writeDataFile(QStringLiteral("media/install/miruon/version.ini"),
                               (kFirstVersion + u'\n').toUtf8());
        ASSERT_TRUE(m_server.start());
        const testsetup::Run run = testsetup::run(kSetup, {QStringLiteral("/S")}, environment());
        ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
        ASSERT_TRUE(waitUntil([&] {
            return agentMessages(agentLog())
                .contains(QStringLiteral("Version: Client(%1), Server(%1)").arg(kFirstVersion));
        })) << testenv::readFile(agentLog()).toStdString();
        // The login window saves the settings it shows as it starts; the agent answers its
        // relay window's queries once that is done, and the member types after that.
        ASSERT_TRUE(waitUntil(
            [] { return !platform::findEndpoints(QStringLiteral("CMsgRelayWnd"), 1000).empty(); }));
        platform::RegKey key;
        ASSERT_EQ(key.open(kSettingsKey, platform::KEY_ALL_ACCESS), platform::ERROR_SUCCESS);
        ASSERT_EQ(key.setText(QStringLiteral("Mobile"), QStringLiteral("01012345678")),
                  platform::ERROR_SUCCESS);
        ASSERT_TRUE(testenv::endProgram(agent()));
        m_server.stop();
    }

    // The server publishes version 2 from then on, slowly enough that the dialog can be seen;
    // the user manager knows the updater's unit, as the installed one does.
    void publishNextVersion(const QStringList& serverOptions) {
        ASSERT_TRUE(m_server.start(serverOptions + QStringList{QStringLiteral("--setup-rate"),
                                                               QStringLiteral("30000000")}));
        // The user manager starts the units with the session's environment, as desktops pass
        // it at log-in.
        qputenv("MIRUON_SERVICE_BASE_URL", baseUrl().toUtf8());
        m_manager = std::make_unique<testenv::FakeUserManager>(
            m_bus, QStringList{kUnit + u'=' + m_layout.program(QStringLiteral("Patchwell"))});
        ASSERT_TRUE(m_manager->isReady());
    }

    // The agent as the desktop starts it at log-in; it finds version 2, logs it and ends.
    void logIn() {
        m_agent.setProcessEnvironment(environment());
        m_agent.setProcessChannelMode(QProcess::ForwardedChannels);
        m_agent.start(agent(), {QStringLiteral("/AutoStart")});
        ASSERT_TRUE(m_agent.waitForStarted());
        ASSERT_TRUE(m_agent.waitForFinished(60000)) << "the agent did not end for the update";
        EXPECT_EQ(m_agent.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_agent.exitCode(), 0);
        const QStringList run{
            QStringLiteral(">> 미르온"),
            QStringLiteral("Version: Client(%1), Server(%2)").arg(kFirstVersion, kNextVersion),
            QStringLiteral("Auto Update: Version(%1)").arg(kNextVersion),
            QStringLiteral("<< 미르온")};
        EXPECT_EQ(agentMessages(agentLog()).mid(agentMessages(agentLog()).size() - run.size()),
                  run);
    }

    // The versions the setup program installed, by its log.
    QStringList setupRuns() const {
        static const QRegularExpression line(QStringLiteral(R"(: Installed Miruon (\S+) in )"));
        QStringList versions;
        const QString log = QString::fromUtf8(
            testenv::readFile(m_layout.defaultLogPath + QStringLiteral("/MiruonSetup.log")));
        for (auto match = line.globalMatch(log); match.hasNext();)
            versions << match.next().captured(1);
        return versions;
    }

    QString mobile() const {
        return testsetup::registryText(kSettingsKey, QStringLiteral("Mobile"));
    }

private:
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()); }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment =
            m_bus.environmentFor(x11().environmentFor(QProcessEnvironment::systemEnvironment()));
        environment.insert(QStringLiteral("MIRUON_SERVICE_BASE_URL"), baseUrl());
        return environment;
    }

    testenv::IsolatedFolders m_folders;
    setup::InstallLayout m_layout;
    testenv::SessionBus m_bus;
    testenv::DevServerProcess m_server;
    std::unique_ptr<testenv::FakeUserManager> m_manager;
    QProcess m_agent;
};

// The updater's dialog while it downloads; kept as a screenshot when ORVELLE_SCREENSHOTS names
// a folder.
bool updaterDialogShown(const QString& screenshotName) {
    unsigned long dialog = 0;
    const bool shown = waitUntil(
        [&] {
            const QList<QByteArray> ids =
                x11()
                    .run({QStringLiteral("xdotool"), QStringLiteral("search"),
                          QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QStringLiteral("^자동업데이트$")})
                    .split('\n');
            for (const QByteArray& id : ids) {
                if (!id.isEmpty() && x11().isManaged(id.toULong()))
                    dialog = id.toULong();
            }
            return dialog != 0;
        },
        30000);
    const QByteArray folder = qgetenv("ORVELLE_SCREENSHOTS");
    if (shown && !folder.isEmpty())
        x11().screenshot(QString::fromLocal8Bit(folder) + u'/' + screenshotName);
    return shown;
}

}  // namespace

TEST(UpdateRoundTrip, TheInstalledAgentHandsOverAndVersionTwoRunsWithTheSettingsKept) {
    Account account;
    ASSERT_NO_FATAL_FAILURE(account.installFirstVersion());
    ASSERT_EQ(fileVersion(account.agent()), kFirstVersion);
    ASSERT_NO_FATAL_FAILURE(
        account.publishNextVersion({QStringLiteral("--publish-setup"), kNextSetup}));
    ASSERT_NO_FATAL_FAILURE(account.logIn());
    EXPECT_TRUE(updaterDialogShown(QStringLiteral("roundtrip-dialog.png"))) << "no updater dialog";

    // The setup program installs version 2 and starts its agent, which stays: the versions
    // now match.
    ASSERT_TRUE(waitUntil(
        [&] { return runningProgram(account.agent()) == QList<QStringList>{{account.agent()}}; },
        120000))
        << "no agent runs";
    EXPECT_EQ(fileVersion(account.agent()), kNextVersion);
    EXPECT_TRUE(waitUntil([&] {
        return agentMessages(account.agentLog())
            .contains(QStringLiteral("Version: Client(%1), Server(%1)").arg(kNextVersion));
    })) << testenv::readFile(account.agentLog()).toStdString();
    EXPECT_EQ(account.mobile(), QStringLiteral("01012345678"));
    EXPECT_EQ(updaterLines(account.layout().defaultLogPath),
              QStringList{QStringLiteral("INFO Auto Update: Version(%1)").arg(kNextVersion)});
    EXPECT_EQ(account.setupRuns(), QStringList({kFirstVersion, kNextVersion}));
    EXPECT_TRUE(testenv::readFile(account.layout().defaultTempPath +
                                  QStringLiteral("/MiruonSetup")) == testenv::readFile(kNextSetup))
        << "what ran is not what was published";
    const QStringList calls = account.manager().calls();
    EXPECT_EQ(calls.first(), QStringLiteral("StartUnit %1 replace from Miruon").arg(kUnit));
    EXPECT_TRUE(calls.contains(QStringLiteral("Reload from systemctl")))
        << calls.join(u'\n').toStdString();
}

// A version 2 that fails the updater's check is never started: version 1 stays installed as it
// was, and its agent runs again.
TEST(UpdateRoundTrip, ARefusedSetupProgramInstallsNothingAndVersionOneRunsAgain) {
    const QByteArray next = testenv::readFile(kNextSetup);
    const struct {
        const char* what;
        setuptest::Damage damage;
        QString status;
    } cases[] = {
        {"signed by another key", setuptest::Damage::ForeignKey, QStringLiteral("other-publisher")},
        {"one byte changed", setuptest::Damage::Tampered, QStringLiteral("bad-signature")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Account account;
        ASSERT_NO_FATAL_FAILURE(account.installFirstVersion());
        const auto installed = testsetup::snapshot(account.layout().appPath);
        account.server().writeDataFile(QStringLiteral("media/install/miruon/version.ini"),
                                       (kNextVersion + u'\n').toUtf8());
        account.server().writeDataFile(QStringLiteral("media/install/miruon/MiruonSetup.exe"),
                                       setuptest::damaged(c.damage, next));
        ASSERT_NO_FATAL_FAILURE(account.publishNextVersion({}));
        ASSERT_NO_FATAL_FAILURE(account.logIn());
        EXPECT_TRUE(updaterDialogShown(QStringLiteral("roundtrip-refused.png")));

        const QList<QStringList> again{{account.agent(), QStringLiteral("/NoUpdateCheck")}};
        ASSERT_TRUE(waitUntil([&] { return runningProgram(account.agent()) == again; }, 60000))
            << "the agent did not come back";
        EXPECT_EQ(fileVersion(account.agent()), kFirstVersion);
        EXPECT_EQ(testsetup::snapshot(account.layout().appPath), installed);
        EXPECT_TRUE(waitUntil([&] {
            return agentMessages(account.agentLog()).endsWith(QStringLiteral(">> 미르온"));
        }));
        EXPECT_EQ(account.mobile(), QStringLiteral("01012345678"));
        EXPECT_EQ(account.setupRuns(), QStringList{kFirstVersion});
        const QStringList lines = updaterLines(account.layout().defaultLogPath);
        ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("INFO Auto Update: Version(%1)").arg(kNextVersion));
        EXPECT_TRUE(lines[1].startsWith(
            QStringLiteral("WARNING Auto Update: the setup program was not started: ")));
        EXPECT_TRUE(lines[1].endsWith(u'(' + c.status + u')')) << lines[1].toStdString();
        EXPECT_EQ(lines[2],
                  QStringLiteral("INFO Auto Update: nothing was installed; the agent runs again"));
    }
}
