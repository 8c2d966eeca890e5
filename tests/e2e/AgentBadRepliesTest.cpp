// The signed-in agent against a service whose relayed-message polls go wrong in every way it
// knows: the tray stays at the member's hand, and the memory where it was.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <QElapsedTimer>
#include <atomic>
#include <string>

#include "tests/common/EventWait.h"
#include "tests/common/LoopbackAcceptor.h"
#include "tests/e2e/AgentDesktop.h"

using namespace testenv;

namespace {

const char kToken[] = "bad-replies-token-5d1e";

// A service on 127.0.0.1 that signs the demo member in and answers the polls in turn with
// garbage, an endless body, a 401 and a reset connection, each followed by an empty usable
// reply (which starts the agent's back-off over, so the rounds come every few seconds).
class MisbehavingService {
public:
    enum Answer { kGarbage, kUsable1, kEndless, kUsable2, kRefusal, kUsable3, kReset, kUsable4 };
    static constexpr int kRound = 8;

    MisbehavingService() = default;
    ~MisbehavingService() { m_stopping = true; }

    QString url() const { return QString::fromStdString(m_acceptor.url()); }
    int polls() const { return m_polls; }

private:
    static std::string Reply(const std::string& status, const std::string& body) {
        return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    void Answer(int client) {
        const std::string request = testenv::readHttpRequest(client, m_stopping);
        if (request.rfind("POST /mobile/desktop-token/", 0) == 0) {
            testenv::sendAll(client, Reply("200 OK", std::string(R"({"ok": true, "token": ")") +
                                                         kToken + R"(", "message": ""})"));
        } else if (request.rfind("GET /sms/relayed-messages/", 0) == 0) {
            const int answer = m_polls++ % kRound;
            switch (answer) {
                case kGarbage:
                    testenv::sendAll(client, Reply("200 OK", "<html><body>busy"));
                    break;
                case kEndless: {
                    testenv::sendAll(
                        client,
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                        "Connection: close\r\n\r\n{\"cursor\": \"c\", \"messages\": [");
                    const std::string block(64 * 1024, '[');
                    while (!m_stopping && testenv::sendAll(client, block)) {
                    }
                    break;
                }
                case kRefusal:
                    testenv::sendAll(client, Reply("401 Unauthorized", "{}"));
                    break;
                case kReset: {
                    const linger reset{1, 0};
                    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                    break;
                }
                default:
                    testenv::sendAll(client,
                                     Reply("200 OK", R"({"cursor": "c-1", "messages": []})"));
                    break;
            }
        } else if (!request.empty()) {
            testenv::sendAll(client, Reply("404 Not Found", "{}"));
        }
    }

    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_polls = 0;
    // Last: its thread serves with the members above.
    LoopbackAcceptor m_acceptor{[this](int client) { Answer(client); }};
};

}  // namespace

TEST(AgentBadReplies, TheTrayAnswersAtOnceAndTheMemoryStaysFlatWhateverThePollsGet) {
    AgentDesktop desktop;
    ASSERT_TRUE(desktop.session().isRunning());
    MisbehavingService service;
    desktop.setServiceUrl(service.url());
    desktop.storeAccount(kDemoMobile, kDemoPassword, true);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory aside (256 MiB of it) to catch late uses; with a
    // small quarantine, a heap that stays flat shows as flat.
    QProcessEnvironment& environment = desktop.environment();
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), options + (options.isEmpty() ? "" : ":") +
                                                           QStringLiteral("quarantine_size_mb=4"));
#endif
    desktop.startAgent();
    ASSERT_TRUE(desktop.waitForLogLine(QStringLiteral("미르온에 로그인 되었습니다. (01012345678)")))
        << desktop.appLog().toStdString();
    ASSERT_TRUE(desktop.waitForTrayIcon());

    // A round to settle in, and a first menu (its fonts and glyphs stay), then two more rounds
    // while the menu is opened now and then.
    ASSERT_TRUE(waitUntil([&] { return service.polls() >= MisbehavingService::kRound; }, 60000));
    ASSERT_FALSE(desktop.openTrayMenu().empty()) << "the menu did not open";
    desktop.closeMenu();
    const qint64 settled = desktop.agentPeakMemoryKib();
    ASSERT_GT(settled, 0);
    int menus = 0;
    while (service.polls() < 3 * MisbehavingService::kRound) {
        ASSERT_FALSE(desktop.openTrayMenu().empty()) << "the menu did not open";
        EXPECT_LT(desktop.lastMenuDelayMs(), 1000) << "poll " << service.polls();
        desktop.closeMenu();
        ++menus;
        ASSERT_LT(menus, 40) << "the polls stopped at " << service.polls();
    }
    EXPECT_LT(desktop.agentPeakMemoryKib() - settled, 8 * 1024) << "memory stays flat";

    const QString log = desktop.appLog();
    for (const char* reason :
         {"the reply is not JSON", "the reply is larger than 256 KiB",
          "the service does not accept the session's token (401)", "no answer from the service"})
        EXPECT_TRUE(log.contains(QStringLiteral("WARN")) &&
                    log.contains(QStringLiteral("Relayed messages: ") + QLatin1String(reason)))
            << reason;
    EXPECT_FALSE(log.contains(QLatin1String(kToken)));
    EXPECT_EQ(desktop.stopAgent(), 0);
}
