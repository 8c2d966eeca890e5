// The agent started as a member's desktop starts it: real processes, the test's own registry,
// runtime folder and browser, and a web server on loopback.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <mutex>

#include "platform/ipc/IpcClient.h"
#include "platform/registry/Registry.h"
#include "tests/common/ChildProcesses.h"
#include "tests/common/HttpTestServer.h"
#include "tests/common/TestEnvironment.h"

using namespace std::chrono_literals;
using testenv::eventually;

namespace {

const QString kHomePage = QStringLiteral("https://home.test/miruon");

class AgentStartup : public ::testing::Test {
protected:
    void SetUp() override {
        logFolder = testenv::root() + QStringLiteral("/logs");
        QDir().mkpath(logFolder);
        platform::RegKey key;
        ASSERT_EQ(key.create(QStringLiteral("Software\\Orvelle\\Miruon"), platform::KEY_ALL_ACCESS),
                  platform::ERROR_SUCCESS);
        ASSERT_EQ(key.setText(QStringLiteral("LogPath"), logFolder), platform::ERROR_SUCCESS);

        // A browser that notes each address it is asked to open.
        browserLog = testenv::root() + QStringLiteral("/browser.log");
        const QString browser = testenv::root() + QStringLiteral("/browser");
        testenv::writeFile(
            browser,
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(browserLog).toUtf8());
        QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        server.server().Get("/media/install/miruon/version.ini",
                            [this](const httplib::Request&, httplib::Response& response) {
                                std::lock_guard lock(mutex);
                                versionRequests.push_back(std::chrono::steady_clock::now());
                                response.status = versionStatus;
                                response.set_content("1.0.0.1", "text/plain");
                            });
        server.start();

        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MIRUON_SERVICE_BASE_URL"),
                           QString::fromStdString(server.url("")));
        environment.insert(QStringLiteral("MIRUON_HOME_PAGE_URL"), kHomePage);
        environment.insert(QStringLiteral("BROWSER"), browser);
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    QProcess& start(const QStringList& arguments = {}) {
        return agents.start(QStringLiteral(MIRUON_PATH), arguments, environment);
    }

    QString appLog() const {
        return QString::fromUtf8(testenv::readFile(logFolder + QStringLiteral("/App.log")));
    }

    bool mainWindowListens() const {
        return !platform::findEndpoints(QStringLiteral("CMiruonDlg"), 1000).empty();
    }

    QStringList openedAddresses() const {
        return QString::fromUtf8(testenv::readFile(browserLog)).split(u'\n', Qt::SkipEmptyParts);
    }

    size_t versionRequestCount() {
        std::lock_guard lock(mutex);
        return versionRequests.size();
    }

    QString logFolder;
    QString browserLog;
    testenv::HttpTestServer server;
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> versionRequests;
    std::atomic<int> versionStatus{200};
    QProcessEnvironment environment;
    testenv::ChildProcesses agents;
};

}  // namespace

TEST_F(AgentStartup, ASecondStartEndsAtOnceAndTheFirstOpensTheHomePage) {
    QProcess& first = start();
    ASSERT_TRUE(eventually([&] { return mainWindowListens(); })) << appLog().toStdString();
    const QString logBefore = appLog();

    for (int i = 1; i <= 2; ++i) {
        QElapsedTimer took;
        took.start();
        QProcess& second = start();
        ASSERT_TRUE(second.waitForFinished(5000));
        EXPECT_LT(took.elapsed(), 1000);
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        ASSERT_TRUE(eventually([&] { return openedAddresses().size() == qsizetype(i); })) << i;
    }
    EXPECT_EQ(openedAddresses(), QStringList({kHomePage, kHomePage}));
    EXPECT_EQ(appLog(), logBefore) << "a second start writes nothing to the log";
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(AgentStartup, ATypeSwitchRunsBesideTheFirst) {
    start();
    ASSERT_TRUE(eventually([&] { return mainWindowListens(); }));
    QProcess& beside = start({QStringLiteral("--type=renderer")});
    EXPECT_FALSE(beside.waitForFinished(1500)) << "still running";
    EXPECT_TRUE(openedAddresses().isEmpty());
    EXPECT_TRUE(eventually([&] { return appLog().count(QStringLiteral(">> 미르온")) == 2; }));
}

TEST_F(AgentStartup, TheLogOpensAndClosesInThePatternsFormat) {
    QProcess& agent = start();
    ASSERT_TRUE(eventually([&] { return mainWindowListens(); }));
    ::kill(pid_t(agent.processId()), SIGTERM);
    ASSERT_TRUE(agent.waitForFinished(5000));
    EXPECT_EQ(agent.exitCode(), 0);

    const QStringList lines = appLog().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << appLog().toStdString();
    const QRegularExpression format(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}: INFO  : (.*)$)"));
    EXPECT_EQ(format.match(lines[0]).captured(1), QStringLiteral(">> 미르온"))
        << lines[0].toStdString();
    EXPECT_EQ(format.match(lines[1]).captured(1), QStringLiteral("<< 미르온"))
        << lines[1].toStdString();
}

TEST_F(AgentStartup, StartedWithWindowsItGoesOnAsSoonAsTheServerAnswers) {
    QElapsedTimer took;
    took.start();
    start({QStringLiteral("/AutoStart")});
    ASSERT_TRUE(eventually([&] { return appLog().contains(QStringLiteral(">> 미르온")); }));
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_EQ(versionRequestCount(), 1u);
}

TEST_F(AgentStartup, StartedWithWindowsItRetriesEveryTwoSecondsForThirtySeconds) {
    versionStatus = 404;
    QElapsedTimer took;
    took.start();
    start({QStringLiteral("/AutoStart")});
    ASSERT_TRUE(eventually([&] { return appLog().contains(QStringLiteral(">> 미르온")); }, 45s));
    const qint64 waited = took.elapsed();
    EXPECT_GT(waited, 30000);
    EXPECT_LT(waited, 36000);

    std::lock_guard lock(mutex);
    ASSERT_GE(versionRequests.size(), 14u);
    EXPECT_LE(versionRequests.size(), 17u);
    for (size_t i = 1; i < versionRequests.size(); ++i) {
        const auto gap = versionRequests[i] - versionRequests[i - 1];
        EXPECT_GE(gap, 1900ms);
        EXPECT_LE(gap, 2600ms);
    }
}
