// A service that cannot be used (not listening, an error status, silent past the time limit):
// the member's own sign-in fails with the apology and the login window, the agent's own at
// start-up shows nothing and tries again, and signs in once the service is back.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "tests/common/EventWait.h"
#include "tests/common/LoopbackAcceptor.h"
#include "tests/e2e/AgentDesktop.h"

using namespace testenv;

namespace {

const QString kSignedIn = QStringLiteral("미르온에 로그인 되었습니다. (01012345678)");
const QString kApology =
    QStringLiteral("서비스 이용에 불편을 드려 죄송합니다. 잠시후 다시 시도해 주십시오.");

enum class Failure { Refused, Status500, Status503, Silent };

struct Case {
    Failure failure;
    const char* name;
    const char* warning;  // the WARN line's start
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case kCases[] = {
    {Failure::Refused, "ConnectionRefused",
     "WARN  : Sign-in: the service did not answer (Couldn't connect to server)"},
    {Failure::Status500, "Status500", "WARN  : Sign-in: the service answered with status 500"},
    {Failure::Status503, "Status503", "WARN  : Sign-in: the service answered with status 503"},
    {Failure::Silent, "SilentPastItsTime",
     "WARN  : Sign-in: the service did not answer (Timeout was reached)"},
};

// The service on a port of its own: failing as the case says until healed, then answering as a
// service that accepts the member (no update, an empty message list). Not listening at all
// while it refuses.
class FailingService {
public:
    explicit FailingService(Failure failure) : m_failure(failure) {
        // A free port, which a refusing service leaves closed until it is healed.
        { const platform::UniqueFd probe = listenOnLoopback(m_port); }
        if (failure != Failure::Refused)
            listen();
    }
    ~FailingService() { m_stopping = true; }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    void heal() {
        m_healed = true;
        if (!m_acceptor)
            listen();
    }
    int signIns() const { return m_signIns; }

private:
    void listen() {
        m_acceptor = std::make_unique<LoopbackAcceptor>([this](int client) { answer(client); },
                                                        "127.0.0.1", m_port);
    }

    static std::string reply(const char* status, const std::string& body) {
        return std::string("HTTP/1.1 ") + status +
               "\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    void answer(int client) {
        const std::string request = readHttpRequest(client, m_stopping);
        if (request.empty())
            return;
        const bool signIn = request.rfind("POST /mobile/desktop-token/", 0) == 0;
        m_signIns += signIn;
        if (m_healed) {
            if (signIn)
                sendAll(client, reply("200 OK", R"({"ok":true,"token":"demo-token"})"));
            else if (request.rfind("GET /sms/relayed-messages/", 0) == 0)
                sendAll(client, reply("200 OK", R"({"cursor":"c-1","messages":[]})"));
            else
                sendAll(client, reply("404 Not Found", ""));
            return;
        }
        switch (m_failure) {
            case Failure::Status500:
                sendAll(client, reply("500 Internal Server Error", R"({"ok":true})"));
                return;
            case Failure::Status503:
                sendAll(client, reply("503 Service Unavailable", ""));
                return;
            case Failure::Silent:
                // Says nothing until the client gives up.
                while (!m_stopping) {
                    pollfd readable{client, POLLIN, 0};
                    char byte;
                    if (::poll(&readable, 1, 100) > 0 && ::recv(client, &byte, 1, 0) <= 0)
                        return;
                }
                return;
            case Failure::Refused:
                return;
        }
    }

    const Failure m_failure;
    int m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_healed = false;
    std::atomic<int> m_signIns = 0;
    std::unique_ptr<LoopbackAcceptor> m_acceptor;  // last: its thread serves with the above
};

class AgentServiceFailure : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.session().isRunning());
        desktop.setServiceUrl(service.url());
    }

    FailingService service{GetParam().failure};
    AgentDesktop desktop;
};

}  // namespace

TEST_P(AgentServiceFailure, TheMembersSignInSaysSorryAndKeepsTheLoginWindow) {
    desktop.storeAccount(kDemoMobile, kDemoPassword, false);
    desktop.startAgent();
    ASSERT_TRUE(desktop.waitForAgentWindow(QStringLiteral("미르온"), 30000));
    const quint32 login = desktop.agentWindowNamed(QStringLiteral("미르온"));
    ASSERT_TRUE(waitUntil(
        [&] { return desktop.session().windowGeometry(login).size() == QSize(578, 675); }));
    desktop.session().click(desktop.session().windowGeometry(login).topLeft() + QPoint(290, 318));

    ASSERT_TRUE(desktop.waitForAgentWindow(QStringLiteral("Miruon"), 30000))
        << desktop.appLog().toStdString();
    const quint32 box = desktop.agentWindowNamed(QStringLiteral("Miruon"));
    QStringList texts;
    EXPECT_TRUE(waitUntil([&] {
        texts = screenTexts(readScreenText(desktop.windowPicture(box)));
        return std::any_of(texts.begin(), texts.end(),
                           [](const QString& text) { return readsAs(text, kApology); });
    })) << texts.join(u'|').toStdString();
    // Its button, in Korean: the lower right of the box, its light face taken for background.
    QImage button = desktop.windowPicture(box).convertToFormat(QImage::Format_RGB32);
    button = button.copy(button.width() / 2, button.height() / 2, button.width() / 2,
                         button.height() / 2);
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            if (qGray(button.pixel(x, y)) > 170)
                button.setPixel(x, y, qRgb(255, 255, 255));
    const QStringList label = screenTexts(readScreenText(button));
    EXPECT_TRUE(label.size() == 1 && readsAs(label[0], QStringLiteral("확인")))
        << label.join(u'|').toStdString();
    desktop.keepScreenshot(desktop.windowPicture(box),
                           QStringLiteral("apology-%1.png").arg(GetParam().name));
    EXPECT_TRUE(desktop.appLog().contains(QString::fromUtf8(GetParam().warning)))
        << desktop.appLog().toStdString();

    desktop.session().key(QStringLiteral("Return"));
    EXPECT_TRUE(waitUntil([&] { return !desktop.agentWindowNamed(QStringLiteral("Miruon")); }));
    EXPECT_NE(desktop.agentWindowNamed(QStringLiteral("미르온")), 0u) << "the login window stays";
    EXPECT_FALSE(desktop.appLog().contains(kSignedIn));
    // Closed (its caret would blink into the menu's picture), the agent is signed out still.
    // The focus comes back to it from the closed box in its own time: Escape again until it goes.
    bool closed = false;
    for (int attempt = 0; attempt < 10 && !closed; ++attempt) {
        desktop.session().key(QStringLiteral("Escape"));
        closed = waitUntil([&] { return desktop.agentWindowNames().isEmpty(); }, 1000);
    }
    ASSERT_TRUE(closed);
    pumpEvents(500);
    const auto menu = desktop.openTrayMenu();
    ASSERT_FALSE(menu.empty());
    EXPECT_TRUE(readsAs(menu.front().text, QStringLiteral("로그인")))
        << "still signed out: " << screenTexts(menu).join(u'|').toStdString();
    desktop.closeMenu();
}

TEST_P(AgentServiceFailure, TheAgentsOwnSignInShowsNothingAndTriesAgainUntilTheServiceIsBack) {
    desktop.storeAccount(kDemoMobile, kDemoPassword, true);
    desktop.startAgent();
    ASSERT_TRUE(desktop.waitForLogLine(QString::fromUtf8(GetParam().warning), 45000))
        << desktop.appLog().toStdString();
    ASSERT_TRUE(desktop.waitForLogLine(
        QStringLiteral("Sign-in: tried again in 60 s, or once the network changes")));
    pumpEvents(1500);
    EXPECT_EQ(desktop.agentWindowNames(), QStringList()) << "no box, no login window";
    EXPECT_FALSE(desktop.appLog().contains(kSignedIn));
    ASSERT_TRUE(desktop.waitForTrayIcon());
    const auto menu = desktop.openTrayMenu();
    ASSERT_FALSE(menu.empty());
    EXPECT_TRUE(readsAs(menu.front().text, QStringLiteral("로그인")))
        << "signed out: " << screenTexts(menu).join(u'|').toStdString();
    desktop.closeMenu();

    // Back: the next try signs in, without a word to the member.
    service.heal();
    ASSERT_TRUE(desktop.waitForLogLine(kSignedIn, 80000)) << desktop.appLog().toStdString();
    EXPECT_EQ(desktop.agentWindowNames(), QStringList());
    if (GetParam().failure != Failure::Refused) {
        EXPECT_EQ(service.signIns(), 2) << "one try, then the retry";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, AgentServiceFailure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });
