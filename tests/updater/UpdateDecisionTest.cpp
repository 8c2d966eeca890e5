// The updater's decision before any window, against a real web server on loopback, with agent
// programs of known versions in the installation folder.

#include "updater/UpdateDecision.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <atomic>

#include "support/Settings.h"
#include "support/log/FileAppender.h"
#include "support/log/Logger.h"
#include "tests/common/HttpTestServer.h"
#include "tests/common/NetworkNamespace.h"
#include "tests/common/TestEnvironment.h"

namespace {

enum class Agent { V1000, Missing, Folder, WithoutVersion };

class UpdateDecision : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Ux::CLogger::Instance().AddAppender(
            std::make_unique<Ux::CFileAppender>(Ux::LOG_DEBUG, logFile()));
    }
    static QString logFile() { return testenv::root() + QStringLiteral("/updater.log"); }

    void SetUp() override {
        server.server().Get("/media/install/miruon/version.ini",
                            [this](const httplib::Request&, httplib::Response& response) {
                                ++requests;
                                response.status = status;
                                response.set_content(body, "text/plain");
                            });
    }

    void Install(Agent agent) {
        static int count = 0;
        const QString folder = testenv::root() + QStringLiteral("/app-%1").arg(count++);
        QDir().mkpath(folder);
        const QString program = folder + QStringLiteral("/Miruon");
        if (agent == Agent::V1000)
            ASSERT_TRUE(QFile::copy(QStringLiteral(AGENT_1_0_0_0), program));
        else if (agent == Agent::WithoutVersion)
            ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), program));
        else if (agent == Agent::Folder)
            QDir().mkpath(program);
        CSingleton<CSettings>::Instance().AppPath = folder;
    }

    // The decision, and the messages it logged.
    bool Decide(QStringList& logged) {
        qputenv("MIRUON_SERVICE_BASE_URL", QByteArray::fromStdString(server.url("")));
        const qsizetype before = testenv::readFile(logFile()).size();
        const bool needed = IsUpdateNeeded();
        static const QRegularExpression line(QStringLiteral(R"(^[-\d]+ [:.\d]+ +(\w+) : (.*)\r$)"),
                                             QRegularExpression::MultilineOption);
        const QString added = QString::fromUtf8(testenv::readFile(logFile()).mid(before));
        for (auto match = line.globalMatch(added); match.hasNext();) {
            const auto next = match.next();
            logged << next.captured(1) + u' ' + next.captured(2);
        }
        return needed;
    }

    testenv::HttpTestServer server;
    std::atomic<int> requests = 0;
    int status = 200;
    std::string body;
};

TEST_F(UpdateDecision, AnyDifferenceUpdatesAndIsTheOnlyLineTheDecisionLogs) {
    server.start();
    const struct {
        const char* name;
        Agent agent;
        int status;
        std::string body;
        bool needed;
        int requests;
    } cases[] = {
        {"same version, with a line break", Agent::V1000, 200, "1.0.0.0\r\n", false, 1},
        {"an older server", Agent::V1000, 200, " 0.9.0.0\n", true, 1},
        {"not found", Agent::V1000, 404, "2.0.0.0", false, 1},
        {"an empty body", Agent::V1000, 200, "", false, 1},
        {"no agent: no request", Agent::Missing, 200, "2.0.0.0", false, 0},
        {"a folder in the agent's place", Agent::Folder, 200, "2.0.0.0", false, 0},
        {"an agent without a version record", Agent::WithoutVersion, 200, "1.0.0.0", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Install(c.agent);
        status = c.status;
        body = c.body;
        requests = 0;
        QStringList logged;
        EXPECT_EQ(Decide(logged), c.needed);
        EXPECT_EQ(requests, c.requests);
        const QString version = QString::fromStdString(c.body).trimmed();
        EXPECT_EQ(logged,
                  c.needed
                      ? QStringList{QStringLiteral("INFO Auto Update: Version(%1)").arg(version)}
                      : QStringList{});
    }
}

TEST_F(UpdateDecision, OfflineItAsksNoServerAtAll) {
    // Only loopback in the namespace, where the server listens as well: a request would land.
    testenv::NetworkNamespace offline;
    if (!offline.entered())
        GTEST_SKIP() << offline.refusal();
    server.start();
    Install(Agent::V1000);
    body = "2.0.0.0";
    QStringList logged;
    EXPECT_FALSE(Decide(logged));
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_EQ(requests, 0);
}

}  // namespace
