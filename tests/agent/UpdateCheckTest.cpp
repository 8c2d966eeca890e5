// The update check of the agent's start-up against a real web server on loopback, with agent
// programs of known versions in the installation folder and a stand-in updater beside them.
// No task scheduler answers here, so the updater is started directly.

#include "agent/UpdateCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <mutex>

#include "agent/AppLog.h"
#include "support/Settings.h"
#include "tests/common/EventWait.h"
#include "tests/common/HttpTestServer.h"
#include "tests/common/TestEnvironment.h"

namespace {

// What lies at the agent's path when the check looks there: a program with a version, nothing, a
// folder, or a program that carries no version.
enum class Agent { Versioned, Missing, Folder, WithoutVersion };

// One installation folder and one server answer, with what the check must log and return for them.
struct Case {
    const char* name;
    Agent agent;
    QString agentFile;  // for Agent::Versioned
    int status;         // 0: the server cannot be reached
    std::string body;
    QStringList logLines;
    // Expected both as the return value and as the trace of the updater: a "ran" file in the
    // folder exactly when this is true.
    bool updates;
};

class UpdateCheck : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The session bus address names a socket under the test root, which keeps the check away
        // from the real bus of whoever runs the tests.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                QFile::encodeName(QStringLiteral("unix:path=") + testenv::root() +
                                  QStringLiteral("/no-bus")));
        // Set up once for the suite, so all checks append to the same App.log.
        ConfigureAppLog(testenv::root());
    }

    void SetUp() override {
        server.server().Get("/media/install/miruon/version.ini",
                            [this](const httplib::Request&, httplib::Response& response) {
                                // The server answers on a thread of its own, so the handler and
                                // the test share these fields only under the mutex.
                                std::lock_guard lock(mutex);
                                ++requests;
                                response.status = status;
                                response.set_content(body, "text/plain");
                            });
        server.start();
    }

    // Runs the check for one case in an installation folder of its own; the log lines it
    // wrote, and whether it said it started the updater.
    bool check(const Case& c, const QString& folder, QStringList& logLines) {
        QDir().mkpath(folder);
        const QString agent = folder + QStringLiteral("/Miruon");
        switch (c.agent) {
            case Agent::Versioned:
                EXPECT_TRUE(QFile::copy(c.agentFile, agent));
                break;
            case Agent::Folder:
                QDir().mkpath(agent);
                break;
            case Agent::WithoutVersion:
                // A real program that holds no version, so the client side of the log line stays
                // empty.
                EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/true"), agent));
                break;
            case Agent::Missing:
                break;
        }
        const QString updater = folder + QStringLiteral("/Patchwell");
        // The script appends a line with the number of its arguments. Since it appends, a second
        // start would leave a second line and not hide behind the first.
        testenv::writeFile(
            updater,
            QStringLiteral("#!/bin/sh\necho \"ran $#\" >> '%1/ran'\n").arg(folder).toUtf8());
        // Without the execute permission the script could not be started at all.
        QFile::setPermissions(updater, QFile::ReadOwner | QFile::ExeOwner);

        {
            // The lock must end with this block: the handler takes the same mutex while
            // CheckForUpdate waits for its answer, and holding it until then would block both.
            std::lock_guard lock(mutex);
            status = c.status;
            body = c.body;
            requests = 0;
        }
        // Status 0 leads to an address where nothing answers, so the handler does not run and the
        // request count stays 0.
        const std::string base = c.status == 0 ? testenv::unreachableUrl() : server.url("/");
        qputenv("MIRUON_SERVICE_BASE_URL", QByteArray::fromStdString(base));
        // The settings are shared by the whole process, so the folder has to be set anew before
        // each check.
        CSingleton<CSettings>::Instance().AppPath = folder;

        // The log keeps growing from case to case. Its length before the call marks where the
        // lines of this check begin, counted in characters of the decoded text, as mid() counts.
        const qsizetype logBefore = appLog().size();
        const bool started = CheckForUpdate();
        logLines = messagesOf(appLog().mid(logBefore));
        return started;
    }

    static QString appLog() {
        return QString::fromUtf8(testenv::readFile(testenv::root() + QStringLiteral("/App.log")));
    }

    // "INFO Text" for each line of the log's pattern.
    static QStringList messagesOf(const QString& log) {
        // The level may be padded before its colon: "INFO  : Auto Update" becomes "INFO Auto
        // Update". The multiline option lets ^ and $ match at each line; a line of any other form
        // is dropped.
        static const QRegularExpression line(
            QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}: (\w+) +: (.*)$)"),
            QRegularExpression::MultilineOption);
        QStringList messages;
        for (auto match = line.globalMatch(log); match.hasNext();) {
            const auto next = match.next();
            messages << next.captured(1) + u' ' + next.captured(2);
        }
        return messages;
    }

    testenv::HttpTestServer server;
    // Guards the three fields below it.
    std::mutex mutex;
    int status = 200;
    std::string body;
    int requests = 0;
};

}  // namespace

TEST_F(UpdateCheck, AnyDifferenceOfTheVersionsStartsTheUpdater) {
    const QString v1009 = QStringLiteral(AGENT_1_0_0_9);
    const QString v2000 = QStringLiteral(AGENT_2_0_0_0);
    const QString v1000 = QStringLiteral(AGENT_1_0_0_0);
    // The line logged whenever an agent file was found. A version that could not be had stands as
    // an empty pair of brackets.
    auto version = [](const char* client, const char* server) {
        return QStringLiteral("INFO Version: Client(%1), Server(%2)")
            .arg(QLatin1String(client), QLatin1String(server));
    };
    auto autoUpdate = [](const char* server) {
        return QStringLiteral("INFO Auto Update: Version(%1)").arg(QLatin1String(server));
    };
    const Case cases[] = {
        {"longer last number",
         Agent::Versioned,
         v1009,
         200,
         "1.0.0.10",
         {version("1.0.0.9", "1.0.0.10"), autoUpdate("1.0.0.10")},
         true},
        {"older server",
         Agent::Versioned,
         v2000,
         200,
         "1.0.0.0",
         {version("2.0.0.0", "1.0.0.0"), autoUpdate("1.0.0.0")},
         true},
        {"white space around",
         Agent::Versioned,
         v1000,
         200,
         " 1.0.0.0\r\n",
         {version("1.0.0.0", "1.0.0.0")},
         false},
        {"not found", Agent::Versioned, v1000, 404, "2.0.0.0", {version("1.0.0.0", "")}, false},
        {"empty body", Agent::Versioned, v1000, 200, "", {version("1.0.0.0", "")}, false},
        {"no answer", Agent::Versioned, v1000, 0, "", {version("1.0.0.0", "")}, false},
        {"no agent", Agent::Missing, {}, 200, "2.0.0.0", {}, false},
        {"agent is a folder", Agent::Folder, {}, 200, "2.0.0.0", {}, false},
        {"agent without version",
         Agent::WithoutVersion,
         {},
         200,
         "1.0.0.0",
         {version("", "1.0.0.0"), autoUpdate("1.0.0.0")},
         true},
    };

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        QStringList logLines;
        // A folder for each case keeps the "ran" files apart and gives QFile::copy a free name.
        const QString folder = testenv::root() + QStringLiteral("/app-%1").arg(i);
        EXPECT_EQ(check(c, folder, logLines), c.updates) << c.name;
        EXPECT_EQ(logLines, c.logLines) << c.name;
        const bool asksServer =
            c.status != 0 && c.agent != Agent::Missing && c.agent != Agent::Folder;
        // Released at the end of each round, before the next check needs the mutex.
        std::lock_guard lock(mutex);
        EXPECT_EQ(requests, asksServer ? 1 : 0) << c.name;
    }
    // The updaters that were started have run by now or soon; the others never do.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString ran = testenv::root() + QStringLiteral("/app-%1/ran").arg(i);
        if (cases[i].updates) {
            testenv::waitUntil([&] { return QFile::exists(ran); });
            // 0 is the script's argument count, and the single line shows a single start.
            EXPECT_EQ(testenv::readFile(ran), "ran 0\n") << cases[i].name << ": once, no arguments";
        } else {
            EXPECT_FALSE(QFile::exists(ran)) << cases[i].name;
        }
    }
}
