// Clients that try to wear the server down: whatever they do, others are answered at once.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/devserver/DevServerProcess.h"
#include "tests/devserver/RawConnection.h"

using namespace std::chrono_literals;
using testenv::DevServerProcess;
using testenv::RawConnection;

namespace {

// A plain request by another client, answered in time.
void expectOthersAnswered(const DevServerProcess& server) {
    // A new client means a new connection, so the request needs a free place in the server and
    // cannot ride on one that is already served. The 5 s timeout only ends a hang; the real limit
    // is the 1000 ms below.
    const auto client = server.client();
    client->set_read_timeout(5);
    QElapsedTimer took;
    took.start();
    const auto result = client->Get("/");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
    EXPECT_LT(took.elapsed(), 1000);
}

// A GET with `headerLines` header lines, `totalBytes` long from its first byte to its last.
std::string headOf(size_t headerLines, size_t totalBytes) {
    std::string head = "GET / HTTP/1.1\r\n";
    // What is left for header lines after the request line and the final "\r\n". headOf(100, 3000)
    // leaves 3000 - 16 - 2 = 2982 bytes: 29 for each line and 82 over, so the first 82 lines get
    // 30 bytes.
    const size_t lineBytes = totalBytes - head.size() - 2;
    for (size_t i = 0; i < headerLines; ++i) {
        const size_t length = lineBytes / headerLines + (i < lineBytes % headerLines ? 1 : 0);
        const std::string name = "X-" + std::to_string(i) + ": ";
        // The name and the line end count towards the length. A line must have room for both, or
        // the unsigned subtraction wraps round; choose totalBytes large enough for headerLines.
        head += name + std::string(length - name.size() - 2, 'a') + "\r\n";
    }
    return head + "\r\n";
}

// The cases stand in pairs on either side of a limit, with the other limit far off: 3000 bytes
// test the line count alone, and 10 lines test the size alone. The last case has no line end at
// all, so the server must answer before the request line is complete.
TEST(DevServerHostileClientsTest, HeadsUpToTheLimitsAreServed) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    const struct {
        const char* what;
        std::string request;
        const char* answer;
    } cases[] = {
        {"100 header lines", headOf(100, 3000), "HTTP/1.1 200 "},
        {"101 header lines", headOf(101, 3000), "HTTP/1.1 431 "},
        {"a head of 64 KiB", headOf(10, 64 * 1024), "HTTP/1.1 200 "},
        {"a head of 64 KiB and a byte", headOf(10, 64 * 1024 + 1), "HTTP/1.1 431 "},
        {"a request line without end", "GET /" + std::string(70000, 'a'), "HTTP/1.1 414 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.send(c.request));
        const std::string answer = connection.receiveHead(5s);
        EXPECT_TRUE(answer.starts_with(c.answer)) << answer.substr(0, 80);
    }
    EXPECT_EQ(server.stop(), 0);
}

TEST(DevServerHostileClientsTest, EndlessRequestsAreRefusedAndCostLittleMemory) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());
    // One ordinary request first, so that the memory it takes to serve any request is already in
    // the peak measured next.
    expectOthersAnswered(server);
    const qint64 peakBefore = server.peakMemoryKib();
    ASSERT_GT(peakBefore, 0);

    // Short lines reach the count first, long ones the size; each would cost more than itself
    // once parsed. A chunked body has no length to check in advance.
    const std::string chunk = std::string(64 * 1024, 'm');
    const struct {
        const char* what;
        std::string head;
        std::string repeated;
        size_t limit;
        const char* answer;
    } floods[] = {
        {"many short header lines", "GET / HTTP/1.1\r\nHost: x\r\n", "X-Endless: 1\r\n",
         size_t(16) << 20, "HTTP/1.1 431 "},
        {"long header lines", "GET / HTTP/1.1\r\nHost: x\r\n",
         "X-Endless: " + std::string(8000, 'a') + "\r\n", size_t(256) << 20, "HTTP/1.1 431 "},
        {"an endless chunked body",
         "POST /mobile/desktop-token/ HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\n\r\n",
         "10000\r\n" + chunk + "\r\n", size_t(256) << 20, "HTTP/1.1 413 "},
    };
    for (const auto& flood : floods) {
        SCOPED_TRACE(flood.what);
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.send(flood.head));
        size_t sent = 0;
        const std::string answer =
            connection.floodUntilAnswered(flood.repeated, flood.limit, 10s, sent);
        EXPECT_TRUE(answer.starts_with(flood.answer)) << answer.substr(0, 80);
        // Less than the limit means that the answer came while there was still more to send, not
        // because the flood had run out.
        EXPECT_LT(sent, flood.limit);
        expectOthersAnswered(server);
    }
    // The peak never falls while the process lives, so one difference covers all three floods:
    // under 16 MiB. It has to be read before stop(), as it comes from the running process.
    EXPECT_LT(server.peakMemoryKib() - peakBefore, 16 * 1024);
    EXPECT_EQ(server.stop(), 0);
    const QByteArray output = server.output();
    EXPECT_TRUE(output.contains("\nGET / 431 10\n"));
    EXPECT_TRUE(output.contains("\nPOST /mobile/desktop-token/ 413 10\n"));
}

TEST(DevServerHostileClientsTest, SlowClientsHoldOnlyTheirOwnConnection) {
    DevServerProcess server;
    ASSERT_TRUE(server.start());

    // More than a pool of one thread per core could serve at once.
    const unsigned slowCount = std::max(8u, std::thread::hardware_concurrency()) + 4;
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (unsigned i = 0; i < slowCount; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(slow.back()->send("GET / HTTP/1.1\r\n"));
    }
    std::atomic<bool> dribbling = true;
    // Sends each connection one more header line about once a second and never the empty line that
    // would end the head. No connection stays idle for long, so a limit on silence alone would not
    // end it. The wait is cut into 100 ms steps so that the thread soon sees dribbling turn false.
    std::thread dribbler([&] {
        for (int line = 0; dribbling; ++line) {
            for (auto& connection : slow)
                connection->send("X-Slow-" + std::to_string(line) + ": 1\r\n");
            for (int tick = 0; tick < 10 && dribbling; ++tick)
                std::this_thread::sleep_for(100ms);
        }
    });

    // A client that pauses but ends its head in time is served.
    RawConnection unhurried(server.port());
    ASSERT_TRUE(unhurried.send("GET /member/password_find/ HTTP/1.1\r\n"));
    std::this_thread::sleep_for(1500ms);
    // The pause of 1.5 s and three requests of under 1 s each stay below the 5 s deadline, so the
    // unhurried client can still end its head in time.
    for (int i = 0; i < 3; ++i)
        expectOthersAnswered(server);
    ASSERT_TRUE(unhurried.send("Host: x\r\n\r\n"));
    EXPECT_TRUE(unhurried.receiveHead(2s).starts_with("HTTP/1.1 200 "));

    // The dribblers are cut off at their deadline of 5 s.
    for (auto& connection : slow) {
        // The deadlines run side by side, so the first wait takes most of the time and the others
        // find their answer almost at once. The 8 s let a late answer arrive and be judged by the
        // time check below.
        const std::string answer = connection->receiveHead(8s);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 408 ")) << answer.substr(0, 80);
    }
    const auto took = std::chrono::steady_clock::now() - started;
    // The lower bound shows that nobody was cut off early; the upper one that the connections were
    // ended together and not one after another.
    EXPECT_GE(took, 4500ms);
    EXPECT_LT(took, 7s);
    dribbling = false;
    // The thread uses the connections in slow, so it has to end before they are destroyed.
    dribbler.join();
    expectOthersAnswered(server);
    EXPECT_EQ(server.stop(), 0);
}

}  // namespace
