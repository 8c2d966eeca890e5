// The source of the popups against the built devserver, and against servers that misbehave.

#include "agent/RelayedMessageSource.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "agent/AppLog.h"
#include "tests/common/HttpTestServer.h"
#include "tests/common/LoopbackAcceptor.h"
#include "tests/common/SilentServer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/devserver/DevServerProcess.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Timing = CRelayedMessageSource::CTiming;
using testenv::DevServerProcess;
using testenv::HttpTestServer;

namespace {

// Drives a CRelayedMessageSource against small servers on this machine and judges it from outside:
// by the messages it hands over, the requests the servers see and the lines in App.log. A test
// points MIRUON_SERVICE_BASE_URL at its server before it makes the source, starts the source with
// a token, and then runs Qt events on its own thread while it waits. The servers note arrivals
// from their handlers, so those records are locked. All tests share one log file, and m_logStart
// marks where the part of the current test or case begins.
const char kToken[] = "secret-token-7f3a9c";
const char kMobile[] = "01012345678";
// PollServer answers on this path alone, and the devserver's records are compared with it.
const char kPath[] = "/sms/relayed-messages/";

// Short enough for a test to see several retries: 0.2 s, 0.4 s, then 0.8 s each.
Timing quickTiming() {
    Timing timing;
    timing.firstRetry = 200ms;
    // The doubling reaches 800 ms at the third retry (200, 400, 800). The fourth would be 1600 ms,
    // so a fourth delay of 800 ms shows that the cap holds.
    timing.lastRetry = 800ms;
    timing.spacing = 50ms;
    timing.waitSeconds = 1;
    return timing;
}

// One MessageArrived without its ticket, which collect keeps at the same index of m_tickets.
struct Received {
    int id;
    QString title, message, link;
};

// The condition is tested before the deadline on each round, so one that already holds succeeds
// whatever the limit, and one that comes true in the last round still counts. Callers that ignore
// the result use it as a wait with an upper bound and check the outcome afterwards.
bool runEventsUntil(const std::function<bool()>& condition, int limitMs) {
    const QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending, so without this sleep the loop
        // would spin on the processor.
        QThread::msleep(5);
    }
    return true;
}

void runEventsFor(int ms) {
    // The condition never holds, so the whole time is used up; the false that comes back is the
    // expected end and says nothing.
    runEventsUntil([] { return false; }, ms);
}

// VmHWM is the largest resident size the process has had. It does not fall when memory is freed,
// so the difference of two readings shows a peak in between even if the memory is gone again,
// though not one that stays below an earlier peak. Gives 0 when the line is not found.
qint64 peakMemoryKib() {
    const QByteArray status = testenv::readFile(QStringLiteral("/proc/self/status"));
    const auto match = QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB"))
                           .match(QString::fromLatin1(status));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// When each request reached a test server.
class Arrivals {
public:
    // Called from a server's handler while the test's thread may be reading, hence the lock.
    void note() {
        const std::lock_guard lock(m_mutex);
        m_times.push_back(Clock::now());
    }
    // Hands out a copy, so the caller can walk it without the lock while more requests come in.
    // Two calls in a row may differ.
    std::vector<Clock::time_point> times() const {
        const std::lock_guard lock(m_mutex);
        return m_times;
    }
    size_t count() const { return times().size(); }

private:
    // Mutable because the const readers lock it too.
    mutable std::mutex m_mutex;
    std::vector<Clock::time_point> m_times;
};

// Takes each connection, reads the request, and resets the connection instead of answering.
class ResettingServer {
public:
    std::string url() const { return m_acceptor.url(); }
    Arrivals arrivals;

private:
    void reset(int client) {
        // Noted before anything is read, so a connection counts even when no request follows on
        // it.
        arrivals.note();
        pollfd request{client, POLLIN, 0};
        char buffer[4096];
        // A client that sends nothing holds the handler for half a second at most. What is read is
        // thrown away, since no answer depends on it.
        if (::poll(&request, 1, 500) > 0) [[maybe_unused]]
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        // Lingering switched on with a time of zero makes the later close send a reset instead of
        // an orderly end. Only the option is set here; the socket is still open when this returns.
        const linger reset{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }

    // Declared after arrivals, so the list its handler writes to is built before the first
    // connection and outlives the acceptor.
    testenv::LoopbackAcceptor m_acceptor{[this](int client) { reset(client); }};
};

// A test server that gives every poll `answer`, noting when each one came.
class PollServer {
public:
    // The handler is in place before the server starts, so no early poll can meet a server without
    // the route.
    explicit PollServer(std::function<void(httplib::Response&)> answer)
        : m_answer(std::move(answer)) {
        m_server.server().Get(kPath, [this](const httplib::Request&, httplib::Response& response) {
            // Counted before the answer goes out: a count of 2 means that the second request came
            // in, not that the client has its reply. A test that needs the latter waits for the
            // warning as well.
            arrivals.note();
            m_answer(response);
        });
        m_server.start();
    }

    std::string url() const { return m_server.url(""); }
    Arrivals arrivals;

private:
    std::function<void(httplib::Response&)> m_answer;
    HttpTestServer m_server;  // last: it calls on the above
};

// Serves directly as a PollServer answer. A 401 has to name an authentication scheme, hence the
// header.
void refuse(httplib::Response& response) {
    response.status = 401;
    response.set_header("WWW-Authenticate", "Bearer");
}

// Gives the tests the shared log, the choice of server and the record of what a source delivered.
// Tests that loop over cases set m_logStart again for each case, so that warnings() counts that
// case alone.
class RelayedMessageSourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder has to exist before logging is pointed at it.
        QDir().mkpath(logFolder());
        ConfigureAppLog(logFolder());
    }
    // The mark counts characters of the decoded text, as mid() in warnings() does. A file size in
    // bytes would be too large once the log holds Korean text.
    void SetUp() override { m_logStart = appLog().size(); }

    static QString logFolder() { return testenv::root() + QStringLiteral("/logs"); }
    static QString appLog() {
        return QString::fromUtf8(testenv::readFile(logFolder() + QStringLiteral("/App.log")));
    }
    // The source's WARN lines since the test began.
    QStringList warnings() const {
        QStringList lines;
        for (const QString& line : appLog().mid(m_logStart).split(u'\n')) {
            // Both the level and the prefix have to match, so lines of other parts of the agent
            // and the source's own lines of other levels do not count.
            if (line.contains(QStringLiteral(" WARN ")) &&
                line.contains(QStringLiteral("Relayed messages: ")))
                lines.append(line);
        }
        return lines;
    }

    static void useService(const std::string& baseUrl) {
        // The variable belongs to the whole process and stays set after the test, so each test
        // sets it before it makes its source.
        qputenv("MIRUON_SERVICE_BASE_URL", QByteArray::fromStdString(baseUrl));
    }
    static void useService(int port) { useService("http://127.0.0.1:" + std::to_string(port)); }

    // Keeps what arrives; a popup that shows at once confirms it, unless `confirm` is false.
    void collect(CRelayedMessageSource& source, bool confirm = true) {
        // The connection ends with the source, a local of the test body, so neither the fixture
        // nor the source that the lambda refers to can be gone when it is called.
        QObject::connect(
            &source, &CRelayedMessageSource::MessageArrived,
            [this, &source, confirm](int id, const QString& title, const QString& message,
                                     const QString& link, quint64 ticket) {
                m_received.push_back({id, title, message, link});
                m_tickets.push_back(ticket);
                // With confirm false the test passes the kept tickets to MessageShown itself, and
                // so decides when a reply counts as shown.
                if (confirm)
                    source.MessageShown(ticket);
            });
    }

    // The first retries follow 0.2 s, 0.4 s, 0.8 s, 0.8 s, each with a WARN line that says why.
    void expectBackOff(const Arrivals& arrivals, const QString& reason) const {
        // Call it after Stop, when neither the arrivals nor the log grow any more. A failed ASSERT
        // leaves only this function; the calling test goes on.
        const std::vector<Clock::time_point> times = arrivals.times();
        const QStringList lines = warnings();
        const std::chrono::milliseconds delays[] = {200ms, 400ms, 800ms, 800ms};
        // Four delays lie between five requests, but four warnings are enough: the source may be
        // stopped after the fifth request has arrived and before its failure is logged.
        ASSERT_GE(times.size(), 5u);
        ASSERT_GE(lines.size(), 4);
        for (size_t i = 0; i < std::size(delays); ++i) {
            const auto gap =
                std::chrono::duration_cast<std::chrono::milliseconds>(times[i + 1] - times[i]);
            // The gap is measured at the server, from arrival to arrival, so it also holds the
            // time for the answer and is allowed some play: 180 to 600 ms for the 200 ms delay,
            // 720 to 1200 ms for 800 ms.
            EXPECT_GE(gap, delays[i] * 9 / 10) << "retry " << i + 1;
            EXPECT_LT(gap, delays[i] + 400ms) << "retry " << i + 1;
            const QString line = lines[int(i)];
            EXPECT_TRUE(line.contains(reason)) << line.toStdString();
            // The time ranges overlap, as 400 ms would pass for the first delay too, so the exact
            // figure is taken from the log: 200 ms must read "0.2 s".
            EXPECT_TRUE(line.endsWith(
                QStringLiteral("; asking again in %1 s").arg(double(delays[i].count()) / 1000.0)))
                << line.toStdString();
        }
        // A reply that earns a warning must not deliver anything.
        EXPECT_TRUE(m_received.empty());
    }

    qsizetype m_logStart = 0;
    std::vector<Received> m_received;
    // Tickets of earlier sessions stay in the list, which lets a test try an outdated one.
    std::vector<quint64> m_tickets;
};

}  // namespace

TEST_F(RelayedMessageSourceTest, AQueuedMessageArrivesWithinSecondsAndOnlyOnce) {
    DevServerProcess server;
    // Ties the token to the number: the queue command below addresses a message by number, while
    // the source identifies itself by token. Written before the server starts.
    server.writeDataFile(QStringLiteral("accounts.json"), QByteArray(R"([{"mobile": ")") + kMobile +
                                                              R"(", "password": "x", "token": ")" +
                                                              kToken + "\"}]");
    ASSERT_TRUE(server.start());
    useService(server.port());
    // Runs the devserver program a second time, as a command on the running server's data folder.
    // False when it cannot start, takes over 20 s or reports an error.
    auto queue = [&](const QString& title, const QString& link) {
        QProcess process;
        process.start(QStringLiteral(DEVSERVER_PATH),
                      {"queue", "--data", server.dataFolder(), "--mobile", kMobile, "--title",
                       title, "--message", "text of " + title, "--link", link});
        return process.waitForFinished(20000) && process.exitCode() == 0;
    };

    CRelayedMessageSource source;
    collect(source);
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(source.Start(QString::fromLatin1(kToken)));
    EXPECT_LT(took.elapsed(), 100) << "the owner's thread never waits for the service";
    runEventsFor(1500);  // the first poll now waits at the server

    const struct {
        QString title;
        QString link;
    } messages[] = {
        {QStringLiteral("새 메시지"), QStringLiteral("https://example.com/notice?id=1")},
        {QStringLiteral("second"), QStringLiteral("http://example.com/")}};
    for (size_t i = 0; i < std::size(messages); ++i) {
        ASSERT_TRUE(queue(messages[i].title, messages[i].link));
        // Restarted once the queue command has ended, so that the command's own running time is
        // not counted as delivery.
        took.restart();
        ASSERT_TRUE(runEventsUntil([&] { return m_received.size() > i; }, 5000));
        EXPECT_LT(took.elapsed(), 5000);
        // The data folder is new, so the ids count from 1: index 0 has id 1.
        EXPECT_EQ(m_received[i].id, int(i) + 1);
        EXPECT_EQ(m_received[i].title, messages[i].title);
        EXPECT_EQ(m_received[i].message, "text of " + messages[i].title);
        EXPECT_EQ(m_received[i].link, messages[i].link);
    }
    // Neither the polls that follow nor a new session bring them again.
    runEventsFor(2500);
    source.Stop();
    // Same object and same token. Both messages were confirmed by collect, so this session must
    // stay silent; unconfirmed ones do come again, as the cursor test shows.
    ASSERT_TRUE(source.Start(QString::fromLatin1(kToken)));
    runEventsFor(2000);
    source.Stop();
    EXPECT_EQ(m_received.size(), 2u);

    EXPECT_EQ(server.stop(), 0);
    const QJsonArray records = server.records();
    ASSERT_GE(records.size(), 4);
    for (const auto& value : records) {
        const QJsonObject record = value.toObject();
        EXPECT_EQ(record["path"].toString(), kPath);
        // The record keeps the scheme without the token, so reading it here does not conflict with
        // the check that requests.log is free of the token.
        EXPECT_EQ(record["authorization"].toString(), "Bearer");
        EXPECT_EQ(record["userAgent"].toString(), "Cloud/1.0");
        EXPECT_EQ(record["status"].toInt(), 200);
    }
    EXPECT_FALSE(testenv::readFile(server.dataFolder() + "/requests.log").contains(kToken));
    EXPECT_FALSE(appLog().contains(QString::fromLatin1(kToken)));
    // Long polls that waited and two calls of Stop lie behind this point, and none of them may
    // count as a failure.
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join('\n').toStdString();
}

TEST_F(RelayedMessageSourceTest, TheCursorPassesARepliesMessagesOnlyOnceAllWereShown) {
    // Two messages for a poll without a cursor, none after; each poll's cursor is kept.
    std::mutex mutex;
    std::vector<std::string> cursors;
    HttpTestServer server;
    server.server().Get(kPath, [&](const httplib::Request& request, httplib::Response& response) {
        // A missing parameter reads as an empty string, so "" in the list stands for a poll
        // without a cursor.
        const std::string cursor = request.get_param_value("cursor");
        {
            const std::lock_guard lock(mutex);
            cursors.push_back(cursor);
        }
        response.set_content(cursor.empty() ? R"({"cursor":"c-1","messages":[
                                 {"id":1,"title":"one","message":"m"},
                                 {"id":2,"title":"two","message":"m"}]})"
                                            : R"({"cursor":"c-2","messages":[]})",
                             "application/json");
    });
    server.start();
    useService(server.url(""));
    const auto polls = [&] {
        // Copies under the lock, because the handler adds to the list from the server's side.
        const std::lock_guard lock(mutex);
        return cursors;
    };

    CRelayedMessageSource source(quickTiming());
    collect(source, false);
    ASSERT_TRUE(source.Start(QString::fromLatin1(kToken)));
    ASSERT_TRUE(runEventsUntil([&] { return m_received.size() == 2; }, 3000));
    // The pause gives a poll sent too early the time to arrive; without it the next check would
    // prove nothing.
    runEventsFor(600);
    EXPECT_EQ(polls(), std::vector<std::string>{""}) << "no poll while neither is shown";

    // One of the reply's two messages is confirmed. Moving the cursor now would lose the second
    // one if the agent ended before showing it.
    source.MessageShown(m_tickets[0]);
    runEventsFor(600);
    EXPECT_EQ(polls().size(), 1u) << "the second is not shown yet";

    // A ticket of an earlier session is no confirmation of this one's.
    source.Stop();
    ASSERT_TRUE(source.Start(QString::fromLatin1(kToken)));
    // The total counts both sessions: tickets 0 and 1 are from the first, 2 and 3 from the second.
    ASSERT_TRUE(runEventsUntil([&] { return m_received.size() == 4; }, 3000));
    EXPECT_EQ(polls(), (std::vector<std::string>{"", ""})) << "unacknowledged: they come again";
    // This ticket belongs to the stopped session, so it must not confirm anything in the present
    // one.
    source.MessageShown(m_tickets[1]);
    runEventsFor(600);
    EXPECT_EQ(polls().size(), 2u);

    source.MessageShown(m_tickets[2]);
    source.MessageShown(m_tickets[3]);
    // At least three, since with both messages confirmed further polls may follow before the test
    // looks.
    ASSERT_TRUE(runEventsUntil([&] { return polls().size() >= 3; }, 3000));
    EXPECT_EQ(polls()[2], "c-1");
    source.Stop();
    EXPECT_EQ(m_received.size(), 4u);
}

TEST_F(RelayedMessageSourceTest, BadRepliesAreWarnedAboutAndAskedForAgainLater) {
    // Opening brackets are a valid start of JSON, so the text itself gives no reason to stop
    // reading early. Four blocks make exactly 256 KiB, and the fifth passes the limit.
    const std::string endlessBlock(64 * 1024, '[');
    const struct {
        const char* what;
        std::function<void(httplib::Response&)> answer;
        QString reason;
    } cases[] = {
        {"a 200 with garbage",
         [](httplib::Response& response) { response.set_content("<html>busy", "text/html"); },
         QStringLiteral("the reply is not JSON")},
        {"an endless body",
         [&](httplib::Response& response) {
             // A chunked reply announces no length, so the limit has to be applied while the body
             // is being read. The provider goes on for as long as the client takes the data.
             response.set_chunked_content_provider(
                 "application/json", [&](size_t, httplib::DataSink& sink) {
                     return sink.write(endlessBlock.data(), endlessBlock.size());
                 });
         },
         QStringLiteral("the reply is larger than 256 KiB")},
        {"a 401", refuse, QStringLiteral("the service does not accept the session's token (401)")},
        {"a 503", [](httplib::Response& response) { response.status = 503; },
         QStringLiteral("the service answered 503")},
        {"JSON of the wrong shape",
         [](httplib::Response& response) {
             // The cursor is a number here: well-formed JSON, yet not a cursor that can be sent
             // back.
             response.set_content(R"({"cursor":5,"messages":[]})", "application/json");
         },
         QStringLiteral("the reply has no usable cursor")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_logStart = appLog().size();
        PollServer server(c.answer);
        useService(server.url());
        const qint64 memoryBefore = peakMemoryKib();
        CRelayedMessageSource source(quickTiming());
        collect(source);
        ASSERT_TRUE(source.Start(QString::fromLatin1(kToken)));
        // The four delays add up to 2.2 s, so 4 s leave room for the fifth request. If it does not
        // come, expectBackOff reports it.
        runEventsUntil([&] { return server.arrivals.count() >= 5; }, 4000);
        source.Stop();
        expectBackOff(server.arrivals, c.reason);
        // The limit is 32 MiB above the peak before the case. A source that kept reading the
        // endless body would pass it.
        EXPECT_LT(peakMemoryKib() - memoryBefore, 32 * 1024) << "memory stays flat";
    }
    EXPECT_FALSE(appLog().contains(QString::fromLatin1(kToken)));
}

TEST_F(RelayedMessageSourceTest, AResetConnectionIsWarnedAboutAndAskedForAgainLater) {
    ResettingServer server;
    useService(server.url());
    CRelayedMessageSource source(quickTiming());
    collect(source);
    ASSERT_TRUE(source.Start(QString::fromLatin1(kToken)));
    runEventsUntil([&] { return server.arrivals.count() >= 5; }, 4000);
    source.Stop();
    // The text stops at the bracket because the cause given after it is left open here.
    expectBackOff(server.arrivals, QStringLiteral("no answer from the service ("));
}

TEST_F(RelayedMessageSourceTest, AUsableReplyStartsTheBackOffOver) {
    // Atomic because the handler counts on the server's side, not on the test's thread.
    std::atomic<int> served = 0;
    PollServer server([&](httplib::Response& response) {
        // Three refusals, an empty reply, then refusals again.
        if (++served == 4)
            response.set_content(R"({"cursor":"c-1","messages":[]})", "application/json");
        else
            refuse(response);
    });
    useService(server.url());
    CRelayedMessageSource source(quickTiming());
    ASSERT_TRUE(source.Start(QString::fromLatin1(kToken)));
    // The fourth request gets a usable reply and no warning, so the fifth warning belongs to the
    // sixth request. The pauses before it come to about 1.6 s (0.2 + 0.4 + 0.8 + 0.2).
    runEventsUntil([&] { return warnings().size() >= 5; }, 4000);
    source.Stop();
    QStringList delays;
    for (const QString& line : warnings())
        delays.append(line.section(QStringLiteral("asking again in "), 1));
    // Only the first five are compared, as another refusal may be logged before Stop.
    EXPECT_EQ(delays.mid(0, 5), QStringList({"0.2 s", "0.4 s", "0.8 s", "0.2 s", "0.4 s"}));
}

TEST_F(RelayedMessageSourceTest, TheAgentsBackOffStartsAtASecondAndDoubles) {
    PollServer server(refuse);
    useService(server.url());
    // Made without a timing, so the defaults that the agent runs with are what is tested.
    CRelayedMessageSource source;
    ASSERT_TRUE(source.Start(QString::fromLatin1(kToken)));
    // The second warning is written once the client has the second refusal, after the server
    // has seen the request.
    ASSERT_TRUE(runEventsUntil(
        [&] { return server.arrivals.count() >= 2 && warnings().size() >= 2; }, 10000));
    // Stops inside the two-second pause after the second refusal, which is why exactly two lines
    // are expected below.
    source.Stop();
    const auto times = server.arrivals.times();
    EXPECT_GE(times[1] - times[0], 900ms);
    const QStringList lines = warnings();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("asking again in 1 s")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("asking again in 2 s")));
}

TEST_F(RelayedMessageSourceTest, StopEndsTheWorkerWithinASecondWhereverItWaits) {
    DevServerProcess devServer;  // holds a poll 25 s
    devServer.writeDataFile(
        QStringLiteral("accounts.json"),
        QByteArray(R"([{"mobile": "010", "password": "x", "token": ")") + kToken + "\"}]");
    ASSERT_TRUE(devServer.start());
    const testenv::SilentServer silent;
    PollServer refusing(refuse);
    // With a first pause of a minute the worker is sure to be still in it when Stop is called.
    Timing longPause;
    longPause.firstRetry = 60s;

    const struct {
        const char* what;
        std::string baseUrl;
        Timing timing;
        // Says when the worker has reached its wait. Where the test cannot see that, the condition
        // never holds and the full 1.5 s pass before the stop.
        std::function<bool()> waiting;
        bool byDestruction;
    } cases[] = {
        {"in a long poll", "http://127.0.0.1:" + std::to_string(devServer.port()), Timing(),
         [] { return false; }, false},
        {"for a server that never answers", silent.url(""), Timing(), [] { return false; }, false},
        {"in the pause after a failure", refusing.url(), longPause,
         [&] { return refusing.arrivals.count() == 1 && !warnings().isEmpty(); }, false},
        {"in a long poll, by its owner's end",
         "http://127.0.0.1:" + std::to_string(devServer.port()), Timing(), [] { return false; },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_logStart = appLog().size();
        useService(c.baseUrl);
        // Held by pointer so that one case can end the source by destroying it, at a moment the
        // test can time.
        auto source = std::make_unique<CRelayedMessageSource>(c.timing);
        ASSERT_TRUE(source->Start(QString::fromLatin1(kToken)));
        runEventsUntil(c.waiting, 1500);
        QElapsedTimer took;
        took.start();
        if (c.byDestruction)
            source.reset();
        else
            source->Stop();
        EXPECT_LT(took.elapsed(), 1000);
        EXPECT_TRUE(!source || !source->IsRunning());
        // The 60 s pause marks the one case with a real failure before the stop, which leaves one
        // warning. In the other cases the stop only cuts a wait short and must leave none.
        EXPECT_EQ(warnings().size(), c.timing.firstRetry == 60s ? 1 : 0)
            << "a stop is no failure to warn about";
    }
    EXPECT_EQ(devServer.stop(), 0);
}

TEST_F(RelayedMessageSourceTest, ATokenThatCannotBeSentIsNeverSent) {
    PollServer server(refuse);
    useService(server.url());
    // An empty token, one with a blank, one whose line break would begin a header of its own, and
    // one outside ASCII.
    for (const QString& token : {QString(), QStringLiteral("two words"),
                                 QStringLiteral("tok\r\nX-Injected: 1"), QStringLiteral("토큰")}) {
        SCOPED_TRACE(token.toStdString());
        m_logStart = appLog().size();
        CRelayedMessageSource source(quickTiming());
        EXPECT_FALSE(source.Start(token));
        EXPECT_FALSE(source.IsRunning());
        // Gives a poll sent in spite of the refusal time to arrive before the count is checked.
        runEventsFor(300);
        EXPECT_EQ(server.arrivals.count(), 0u);
        ASSERT_EQ(warnings().size(), 1);
        EXPECT_TRUE(warnings()[0].contains(QStringLiteral("no token that can be sent")));
    }
    // The warning must not quote the refused token, or its line break would get into the log as
    // well.
    EXPECT_FALSE(appLog().contains(QStringLiteral("X-Injected")));
}
