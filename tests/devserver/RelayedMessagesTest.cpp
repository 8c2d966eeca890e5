// The long poll of relayed messages as a member's agent sees it, and the two ways to queue one.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <future>
#include <thread>
#include <vector>

#include "tests/common/EventWait.h"
#include "tests/common/TestEnvironment.h"
#include "tests/devserver/DevServerProcess.h"
#include "tests/devserver/RawConnection.h"

using namespace std::chrono_literals;
using testenv::DevServerProcess;
using testenv::RawConnection;

namespace {

// Two accounts, so that a test can tell whether one token reaches the other's messages. The
// numbers must stay equal to kMobileA and kMobileB below.
const QByteArray kAccounts = R"([
  {"mobile": "01012345678", "password": "x", "token": "tok-A"},
  {"mobile": "01099998888", "password": "y", "token": "tok-B"}
])";
const char kMobileA[] = "01012345678";
const char kMobileB[] = "01099998888";

// An exitCode of -1 means that the command crashed or did not finish in time, so it never matches
// an expected code.
struct Finished {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs the server binary's `queue` command as a process of its own and blocks for up to 20
// seconds. After a timeout the defaults come back, with both outputs empty.
Finished runQueue(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(DEVSERVER_PATH), QStringList{QStringLiteral("queue")} + arguments);
    Finished finished;
    if (!process.waitForFinished(20000))
        return finished;
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1.
    finished.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    finished.output = process.readAllStandardOutput();
    finished.errors = process.readAllStandardError();
    return finished;
}

// A failed request, or a body that is not a JSON object, becomes an empty object. Lookups then
// give empty arrays, empty strings or 0, and the test fails at its own check instead of
// dereferencing a missing result.
QJsonObject jsonOf(const httplib::Result& result) {
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object()
                  : QJsonObject();
}

// A poll's request as a raw client sends it, for polls that stay open while the test goes on.
std::string rawPoll(const std::string& token, int waitSeconds) {
    // The empty line at the end completes the request, which has no body, so the server can start
    // to hold the poll as soon as these bytes arrive.
    return "GET /sms/relayed-messages/?wait=" + std::to_string(waitSeconds) +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n\r\n";
}

class DevServerRelayedMessages : public ::testing::Test {
protected:
    void SetUp() override {
        // The accounts must be in the folder before the start: a server that finds none sets up a
        // demo account instead, and tok-A and tok-B would be unknown.
        m_server.writeDataFile(QStringLiteral("accounts.json"), kAccounts);
        ASSERT_TRUE(m_server.start()) << m_server.errorOutput().toStdString();
    }
    // A test may already have stopped the server itself, as the one on bounded polls does, so a
    // repeated stop has to report 0 as well.
    void TearDown() override { EXPECT_EQ(m_server.stop(), 0); }

    // A poll by the holder of `token`, with `query` after the "?".
    int heldPolls() const {
        // Reads the count as the number after the first colon of the body, whatever the key is
        // called: `{"x":32}` gives 32, as atoi stops at the brace. Failures give -1, which equals
        // no count a test waits for, so waitUntil simply tries again.
        const auto answer = m_server.client()->Get("/__devserver/held-polls");
        if (!answer || answer->status != 200)
            return -1;
        const std::string& body = answer->body;
        const size_t colon = body.find(':');
        return colon == std::string::npos ? -1 : std::atoi(body.c_str() + colon + 1);
    }

    httplib::Result poll(const std::string& token, const std::string& query = {}) const {
        const auto client = m_server.client();
        // Has to be longer than the longest wait a test asks for, which is 25 seconds, or the
        // client would give up on a poll that is still being held.
        client->set_read_timeout(30);
        httplib::Headers headers;
        // An empty token leaves the header out altogether, which is a different case from a Bearer
        // header without a token.
        if (!token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        return client->Get(("/sms/relayed-messages/?" + query).c_str(), headers);
    }

    // Queues through the data folder and not through the port, so it also works while the server
    // is stopped. The text follows from the title: "two" is sent with the message "text of two".
    Finished queue(const QString& mobile, const QString& title, const QStringList& more = {}) {
        return runQueue(QStringList{QStringLiteral("--data"), m_server.dataFolder(),
                                    QStringLiteral("--mobile"), mobile, QStringLiteral("--title"),
                                    title, QStringLiteral("--message"),
                                    QStringLiteral("text of ") + title} +
                        more);
    }

    // Queues through the running server. It sends no Authorization header, so the endpoint has to
    // accept messages without a token.
    httplib::Result post(const std::string& body) const {
        return m_server.client()->Post("/__devserver/messages", body, "application/json");
    }

    DevServerProcess m_server;
};

}  // namespace

TEST_F(DevServerRelayedMessages, OnlyATokenOfAnAccountOpensTheQueue) {
    // Without credentials the challenge names only the realm; credentials that were given but do
    // not fit add error="invalid_token". The last two cases show that the scheme's case does not
    // matter.
    const struct {
        const char* what;
        httplib::Headers headers;
        int status;
        const char* challenge;
    } cases[] = {
        {"no credentials", {}, 401, R"(Bearer realm="miruon")"},
        {"another scheme",
         {{"Authorization", "Basic dG9rLUE6"}},
         401,
         R"(Bearer realm="miruon", error="invalid_token")"},
        {"an unknown token",
         {{"Authorization", "Bearer tok-C"}},
         401,
         R"(Bearer realm="miruon", error="invalid_token")"},
        {"no token",
         {{"Authorization", "Bearer "}},
         401,
         R"(Bearer realm="miruon", error="invalid_token")"},
        {"two words",
         {{"Authorization", "Bearer tok-A tok-B"}},
         401,
         R"(Bearer realm="miruon", error="invalid_token")"},
        {"the token", {{"Authorization", "Bearer tok-A"}}, 200, ""},
        {"the scheme in lower case", {{"Authorization", "bearer tok-A"}}, 200, ""},
    };
    const auto client = m_server.client();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = client->Get("/sms/relayed-messages/", c.headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        // A missing header reads as an empty string, so the empty challenge of the 200 cases also
        // checks that no WWW-Authenticate is sent.
        EXPECT_EQ(result->get_header_value("WWW-Authenticate"), c.challenge);
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    }
}

TEST_F(DevServerRelayedMessages, RecordsShowTheSchemeButNeverTheToken) {
    ASSERT_TRUE(poll("tok-A"));
    ASSERT_TRUE(poll(""));
    // Not how the agent sends it, but a token in a query is masked as well.
    ASSERT_TRUE(m_server.client()->Get("/sms/relayed-messages/?token=tok-B"));

    const QJsonArray records = m_server.records();
    // The records are expected in the order of the three requests above, and the checks below pick
    // them by index.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].toObject()["authorization"].toString(), "Bearer");
    EXPECT_EQ(records[0].toObject()["status"].toInt(), 200);
    // This poll had no Authorization header, so there is no scheme to show, yet the refused
    // request is recorded with its 401.
    EXPECT_EQ(records[1].toObject()["authorization"].toString(), "");
    EXPECT_EQ(records[1].toObject()["status"].toInt(), 401);
    EXPECT_EQ(records[2].toObject()["query"].toObject()["token"].toString(), "***");
    // The log file is searched as well, because the parsed records show only the fields checked
    // above, while a token could stand anywhere in a line.
    const QByteArray log = testenv::readFile(m_server.dataFolder() + "/requests.log");
    EXPECT_FALSE(log.contains("tok-A"));
    EXPECT_FALSE(log.contains("tok-B"));
}

TEST_F(DevServerRelayedMessages, AQueuedMessageIsDeliveredUntilItsCursorComesBack) {
    const Finished queued =
        queue(QString::fromLatin1(kMobileA), QStringLiteral("새 메시지"),
              {QStringLiteral("--link"), QStringLiteral("https://example.com/m?a=1&b=2")});
    EXPECT_EQ(queued.exitCode, 0) << queued.errors.toStdString();
    EXPECT_EQ(queued.output, "queued message 1 for 01012345678\n");
    // Queued second, for the other account, to show below that A neither sees it nor acknowledges
    // it.
    ASSERT_EQ(queue(QString::fromLatin1(kMobileB), QStringLiteral("for B")).exitCode, 0);

    const QJsonObject first = jsonOf(poll("tok-A"));
    const QJsonArray messages = first["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    // Compares the whole object, so an extra or missing field fails too. The non-ASCII title and
    // the `&` in the link must survive the command line, the storage and the JSON unchanged.
    EXPECT_EQ(messages[0].toObject(), QJsonObject({{"id", 1},
                                                   {"title", "새 메시지"},
                                                   {"message", "text of 새 메시지"},
                                                   {"link", "https://example.com/m?a=1&b=2"}}));
    const std::string cursor = first["cursor"].toString().toStdString();
    ASSERT_FALSE(cursor.empty());

    EXPECT_EQ(jsonOf(poll("tok-A"))["messages"].toArray(), messages)
        << "unacknowledged, it comes again";
    // Sending the cursor back is what acknowledges message 1. With nothing newer to deliver, the
    // reply carries the same cursor again.
    const QJsonObject acknowledged = jsonOf(poll("tok-A", "cursor=" + cursor));
    EXPECT_EQ(acknowledged["messages"].toArray(), QJsonArray());
    EXPECT_EQ(acknowledged["cursor"].toString().toStdString(), cursor);
    // This poll has no cursor, so an empty list means that the server has dropped the message and
    // does not merely filter by the cursor it is sent.
    EXPECT_EQ(jsonOf(poll("tok-A"))["messages"].toArray(), QJsonArray()) << "gone for good";

    const QJsonArray forB = jsonOf(poll("tok-B"))["messages"].toArray();
    ASSERT_EQ(forB.size(), 1);
    // Ids are counted across accounts: A's message took 1, so B's first message has 2.
    EXPECT_EQ(forB[0].toObject()["id"].toInt(), 2);
    EXPECT_EQ(forB[0].toObject()["title"].toString(), "for B");
}

TEST_F(DevServerRelayedMessages, AWaitingPollAnswersAsSoonAsAMessageIsQueued) {
    QElapsedTimer took;
    took.start();
    const auto empty = poll("tok-A", "wait=1");
    // With nothing queued the poll must last its full second; 900 ms leaves some room for coarse
    // timers.
    EXPECT_GE(took.elapsed(), 900);
    EXPECT_EQ(jsonOf(empty)["messages"].toArray(), QJsonArray());

    // The order of the cases matters: both queue into the same folder, so the expected ids 1 and 2
    // follow from it.
    const struct {
        const char* how;
        std::function<void()> queueIt;
        int id;
    } cases[] = {
        {"the endpoint",
         [&] {
             const auto result = post(R"({"mobile":"01012345678","title":"one","message":"m"})");
             // A failed ASSERT leaves only this lambda. The loop goes on, and the poll it was
             // meant to wake then fails the time check.
             ASSERT_TRUE(result);
             EXPECT_EQ(result->status, 201);
             EXPECT_EQ(result->body, R"({"id":1,"mobile":"01012345678"})");
         },
         1},
        {"the command line",
         [&] {
             EXPECT_EQ(queue(QString::fromLatin1(kMobileA), QStringLiteral("two")).exitCode, 0);
         },
         2},
    };
    std::string cursor = jsonOf(empty)["cursor"].toString().toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The poll runs on a thread of its own and reads `cursor` by reference, so `cursor` may
        // change only after waiting.get() has returned.
        auto waiting = std::async(std::launch::async,
                                  [&] { return poll("tok-A", "wait=20&cursor=" + cursor); });
        // Gives the poll time to arrive and be held. If the message were queued first, the poll
        // would find it at once and prove nothing about waking up.
        std::this_thread::sleep_for(500ms);
        took.restart();
        c.queueIt();
        const QJsonObject reply = jsonOf(waiting.get());
        // Two seconds cover starting a process for the command line case, yet are far below the 20
        // that the poll would otherwise wait.
        EXPECT_LT(took.elapsed(), 2000);
        const QJsonArray messages = reply["messages"].toArray();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].toObject()["id"].toInt(), c.id);
        // The next round's poll acknowledges this message with the new cursor. With the old one,
        // message 1 would come again and the poll would not wait.
        cursor = reply["cursor"].toString().toStdString();
    }
}

TEST_F(DevServerRelayedMessages, ACursorOfAnEarlierRunAcknowledgesNothing) {
    ASSERT_EQ(queue(QString::fromLatin1(kMobileA), QStringLiteral("before")).exitCode, 0);
    const std::string old = jsonOf(poll("tok-A"))["cursor"].toString().toStdString();
    // Acknowledges "before" while its run is still going, so only the message queued after the
    // stop can turn up later.
    EXPECT_EQ(jsonOf(poll("tok-A", "cursor=" + old))["messages"].toArray(), QJsonArray());

    ASSERT_EQ(m_server.stop(), 0);
    // No server is running here: the command leaves the message in the data folder, and the next
    // start must pick it up.
    ASSERT_EQ(queue(QString::fromLatin1(kMobileA), QStringLiteral("while stopped")).exitCode, 0);
    ASSERT_TRUE(m_server.start());
    // The old cursor is well formed, so it must not be refused with 400, and it must not
    // acknowledge message 2 either, which its run never delivered.
    const QJsonArray messages = jsonOf(poll("tok-A", "cursor=" + old))["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject()["id"].toInt(), 2) << "ids go on across runs";
    EXPECT_EQ(messages[0].toObject()["title"].toString(), "while stopped");
}

TEST_F(DevServerRelayedMessages, MalformedPollsGet400) {
    const std::string cursor = jsonOf(poll("tok-A"))["cursor"].toString().toStdString();
    // A cursor consists of a part for the run, a dash and a position. From "ab-0" this keeps "ab",
    // and the cases below build "ab-", without a position, and "ab-7", a position this run has not
    // reached as nothing was queued.
    const std::string run = cursor.substr(0, cursor.find('-'));
    for (const std::string& query : std::vector<std::string>{
             "wait=soon", "wait=-1", "wait=1&wait=2", "cursor=a&cursor=b", "cursor=garbage",
             "cursor=" + run + "-", "cursor=" + run + "-7", "cursor=%zz"}) {
        SCOPED_TRACE(query);
        const auto result = poll("tok-A", query);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
    }
    // The counterpart to the cases above: a wait of 0 and the unchanged cursor are valid, so the
    // 400s come from what was altered.
    EXPECT_EQ(poll("tok-A", "wait=0&cursor=" + cursor)->status, 200);
}

TEST_F(DevServerRelayedMessages, QueueingChecksWhatItIsGiven) {
    const QString data = m_server.dataFolder();
    // One character more than the 512 that a title may have.
    const QString title513(513, u'a');
    // Each command breaks one rule and must end with code 2 and a message that names the problem.
    // 2147483648 is 2 to the power of 31, one more than a signed 32-bit id can hold.
    const struct {
        const char* what;
        QStringList arguments;
        const char* says;
    } commands[] = {
        {"no mobile", {"--data", data, "--title", "t", "--message", "m"}, "--mobile is required"},
        {"no message", {"--data", data, "--mobile", "010", "--title", "t"}, "--message"},
        {"id 0",
         {"--data", data, "--mobile", "010", "--title", "t", "--message", "m", "--id", "0"},
         "--id takes"},
        {"id beyond 32 bits",
         {"--data", data, "--mobile", "010", "--title", "t", "--message", "m", "--id",
          "2147483648"},
         "--id takes"},
        {"a long title",
         {"--data", data, "--mobile", "010", "--title", title513, "--message", "m"},
         "longer than 512"},
        {"no such folder",
         {"--data", data + "/none", "--mobile", "010", "--title", "t", "--message", "m"},
         "does not exist"},
        {"an unknown option", {"--data", data, "--colour", "red"}, "unknown option --colour"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        const Finished finished = runQueue(c.arguments);
        EXPECT_EQ(finished.exitCode, 2);
        EXPECT_TRUE(finished.errors.contains(c.says)) << finished.errors.toStdString();
    }

    // The bodies are posted in this order, and the last three depend on it: the id of the final
    // one continues from the 40 before it. The 100000 open brackets must be refused by the parser
    // without taking the server down.
    const struct {
        const char* what;
        std::string body;
        int status;
    } bodies[] = {
        {"not JSON", "mobile=010", 400},
        {"an array", R"([{"mobile":"010","title":"t","message":"m"}])", 400},
        {"no title", R"({"mobile":"010","message":"m"})", 400},
        {"a number for a title", R"({"mobile":"010","title":1,"message":"m"})", 400},
        {"an id as text", R"({"mobile":"010","title":"t","message":"m","id":"7"})", 400},
        {"a fractional id", R"({"mobile":"010","title":"t","message":"m","id":1.5})", 400},
        {"deep nesting", std::string(100000, '['), 400},
        {"a negative id", R"({"mobile":"010","title":"t","message":"m","id":-7})", 201},
        {"an id of its own", R"({"mobile":"010","title":"t","message":"m","id":40})", 201},
        {"the next id", R"({"mobile":"010","title":"t","message":"m"})", 201},
    };
    for (const auto& c : bodies) {
        SCOPED_TRACE(c.what);
        const auto result = post(c.body);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << result->body;
    }
    // The refused bodies use up no id and -7 does not lower the count: 40 was given, the next body
    // got 41, so this one gets 42 and the command line below 43. Both ways of queueing share one
    // numbering.
    EXPECT_EQ(jsonOf(post(R"({"mobile":"010","title":"t","message":"m"})"))["id"].toInt(), 42)
        << "numbering goes on after the highest id given";
    EXPECT_EQ(queue(QStringLiteral("010"), QStringLiteral("t")).output,
              "queued message 43 for 010\n");
}

TEST_F(DevServerRelayedMessages, WaitingPollsAreBoundedAndEndWithTheServer) {
    // RawConnection can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<RawConnection>> waiting;
    // 32 is the number of polls the server holds at once: the next one that wants to wait is
    // refused below.
    for (int i = 0; i < 32; ++i) {
        waiting.push_back(std::make_unique<RawConnection>(m_server.port()));
        // Returns once the bytes are handed to the socket, without waiting for an answer, so one
        // thread can open all the polls.
        ASSERT_TRUE(waiting.back()->send(rawPoll("tok-A", 25)));
    }
    // The server takes the 32 in on threads of their own.
    ASSERT_TRUE(testenv::waitUntil([&] { return heldPolls() == 32; }, 15000));
    // Uses the other account although all the held polls are A's, which shows that the places are
    // shared by all accounts.
    const auto refused = poll("tok-B", "wait=25");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_EQ(refused->get_header_value("Retry-After"), "5");
    EXPECT_EQ(poll("tok-B")->status, 200) << "a poll that does not wait is answered";
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(m_server.client()->Get("/")->status, 200);
    EXPECT_LT(took.elapsed(), 1000) << "others are answered at once";

    // Clients that leave free their places within a fraction of a second.
    waiting.resize(16);
    took.restart();
    ASSERT_TRUE(testenv::waitUntil([&] { return heldPolls() == 16; }, 5000));
    EXPECT_LT(took.elapsed(), 1000);
    took.restart();
    // A place is free again, so this poll lasts its second and ends with 200, where the same
    // account got 503 before.
    const auto held = poll("tok-B", "wait=1");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->status, 200);
    EXPECT_GE(took.elapsed(), 900) << "it was held, not refused";

    took.restart();
    // The 16 remaining polls asked for 25 seconds each, so a stop that waited for them would miss
    // the limit below by far.
    EXPECT_EQ(m_server.stop(), 0);
    EXPECT_LT(took.elapsed(), 3000) << "a stop does not wait out the polls";
    // The server has ended by now, but what it sent before closing is still in this socket's
    // receive buffer and can be read.
    EXPECT_TRUE(waiting.front()->receiveHead(1000ms).starts_with("HTTP/1.1 200 "))
        << "a poll that waited is answered as empty";
}

// Trying the suite out: a message queued into a new data folder waits for the first start,
// which still gives the folder its demo account.
TEST(DevServerRelayedMessagesFirstStart, AMessageQueuedBeforehandWaitsForTheDemoAccount) {
    // Does without the fixture, which would write accounts.json and start the server before the
    // test body. Here the folder must have no accounts when the message is queued.
    DevServerProcess server;
    // The message is addressed to a number that has no account yet, so queueing must not depend on
    // the account list.
    const Finished queued =
        runQueue({"--data", server.dataFolder(), "--mobile=01012345678", "--title=hello",
                  "--message=first", "--link=https://example.com/"});
    ASSERT_EQ(queued.exitCode, 0) << queued.errors.toStdString();
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(server.output().contains("demo account: mobile 01012345678"));
    // demo-token belongs to the account that the first start created; receiving "hello" with it
    // shows that the message was matched by the mobile number.
    const auto result =
        server.client()->Get("/sms/relayed-messages/", {{"Authorization", "Bearer demo-token"}});
    const QJsonArray messages = jsonOf(result)["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject()["title"].toString(), "hello");
    EXPECT_EQ(server.stop(), 0);
}
