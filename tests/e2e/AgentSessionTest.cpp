// The agent's session as a member sees it on a desktop: the tray icon and its menu, the
// sign-in, the network going and coming back, relayed messages, the exit.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include "tests/common/EventWait.h"
#include "tests/common/MapWatch.h"
#include "tests/e2e/AgentDesktop.h"

using namespace testenv;

namespace {

// The tests look for both lines in the agent's log as they stand, phone number included, so an
// agent signed in with another account would not satisfy them.
const QString kSignedIn = QStringLiteral("미르온에 로그인 되었습니다. (01012345678)");
const QString kSignedOut = QStringLiteral("미르온에 로그아웃 되었습니다. (01012345678)");
const QString kOfflineNotice = QStringLiteral("인터넷이 연결되지 않았습니다.");

// A row of the tray menu as it should look. The defaults stand for an ordinary row, so a list
// names only what differs: {text} is plain, {text, true} is bold, {text, true, true} is bold and
// greyed.
struct Item {
    QString text;
    bool bold = false;
    bool greyed = false;
};

// The menu as read off the screen, against what it should say.
void ExpectMenu(const std::vector<ScreenTextLine>& lines, const std::vector<Item>& expected) {
    // A wrong row count ends this function before expected[i] can run past its end. An ASSERT
    // returns only from the function it stands in, so the calling test still goes on, for instance
    // to close the menu.
    ASSERT_EQ(lines.size(), expected.size()) << screenTexts(lines).join(u'|').toStdString();
    for (size_t i = 0; i < lines.size(); ++i) {
        // The text was recognised from pixels, so it is compared through readsAs and not with ==.
        // Weight and greying must match exactly.
        EXPECT_TRUE(readsAs(lines[i].text, expected[i].text))
            << lines[i].text.toStdString() << " for " << expected[i].text.toStdString();
        EXPECT_EQ(lines[i].bold, expected[i].bold) << expected[i].text.toStdString();
        EXPECT_EQ(lines[i].greyed, expected[i].greyed) << expected[i].text.toStdString();
    }
}

// Rows are compared by position, so the order counts. The exit row must stay last, because the
// first test clicks the last line it reads.
const std::vector<Item> kSignedInMenu = {{QStringLiteral("로그아웃")},
                                         {QStringLiteral("미르온 웹사이트 열기"), true},
                                         {QStringLiteral("미르캐드 실행")},
                                         {QStringLiteral("끝내기")}};

const std::vector<Item> kOfflineMenu = {{kOfflineNotice, true, true}, {QStringLiteral("끝내기")}};

// Every test gets a fresh fixture and with it a desktop of its own. SetUp only checks that the
// screen session and the web server run. The agent is left to the test, which may first store an
// account or choose another way to launch it.
class AgentSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.session().isRunning());
        ASSERT_TRUE(desktop.server().isRunning()) << desktop.server().errorOutput().toStdString();
    }

    AgentDesktop desktop;
};

}  // namespace

TEST_F(AgentSession, AutomaticSignInShowsNoWindowAndTheMenuOffersSignOutUntilExit) {
    desktop.storeAccount(kDemoMobile, kDemoPassword, true);
    // The watch must be ready before the agent starts. The window names further down tell only
    // what is open at that moment, while the watch also catches a window that came and went.
    MapWatch startWatch(desktop.session().display());
    ASSERT_TRUE(startWatch.ready());
    QProcess& agent = desktop.startAgent();
    ASSERT_TRUE(desktop.waitForLogLine(kSignedIn)) << desktop.appLog().toStdString();
    EXPECT_EQ(desktop.signInRequests(), 1);
    ASSERT_TRUE(desktop.waitForTrayIcon());
    // An absence cannot be waited for, so a late window gets one more second to appear before the
    // two checks.
    pumpEvents(1000);
    EXPECT_EQ(desktop.agentWindowNames(), QStringList()) << "no window comes up";
    EXPECT_TRUE(startWatch.mapped().empty()) << "nothing was mapped on the screen";

    // Receives the menu's rectangle on the screen. It cuts the menu out of the screenshot here and
    // places the click on the exit row later.
    QRect menu;
    const auto lines = desktop.openTrayMenu(&menu);
    desktop.keepScreenshot(desktop.session().screenshot().copy(menu), "menu-signed-in.png");
    ExpectMenu(lines, kSignedInMenu);
    desktop.closeMenu();

    // A left click while signed in does nothing.
    desktop.session().click(desktop.trayIcon().center());
    // Gives the click time to have an effect. The same click opens the login window when signed
    // out, as the wrong-password test shows.
    pumpEvents(1500);
    EXPECT_EQ(desktop.agentWindowNames(), QStringList());

    // From the click on "끝내기" to its end, the agent maps no window.
    const auto exitMenu = desktop.openTrayMenu(&menu);
    // Must come before back(), which is undefined on an empty list, and makes sure that the last
    // line is the exit row.
    ASSERT_EQ(exitMenu.size(), kSignedInMenu.size());
    // A second watch, begun with the menu already open, so that it holds only what is mapped from
    // the click onwards.
    MapWatch watch(desktop.session().display());
    ASSERT_TRUE(watch.ready());
    // The line boxes count from the menu's own corner, so the corner is added to get a place on
    // the screen: a menu at (1000, 600) with a box centred at (60, 90) is clicked at (1060, 690).
    desktop.session().click(menu.topLeft() + exitMenu.back().box.center());
    ASSERT_TRUE(agent.waitForFinished(5000));
    EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(agent.exitCode(), 0);
    EXPECT_TRUE(watch.mapped().empty()) << "a window was shown on the way out";
    const QString log = desktop.appLog();
    const qsizetype signedOut = log.indexOf(kSignedOut);
    // indexOf gives -1 for a missing line. The sign-in line is known to be there, so being greater
    // than its position proves both that the sign-out line exists and that it comes later. The
    // next check puts the closing line after that in the same way.
    EXPECT_GT(signedOut, log.indexOf(kSignedIn));
    EXPECT_GT(log.indexOf(QStringLiteral("<< 미르온")), signedOut) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("demo-token"))) << "the token is never logged";
}

TEST_F(AgentSession, AWrongPasswordSaysSoThenOffersTheLoginWindow) {
    desktop.storeAccount(kDemoMobile, QStringLiteral("wrong"), true);
    desktop.startAgent();
    // Two windows differ only in the script of their titles: "Miruon" is the message box, "미르온"
    // the login window.
    ASSERT_TRUE(desktop.waitForAgentWindow(QStringLiteral("Miruon")))
        << desktop.agentWindowNames().join(u',').toStdString();
    const quint32 box = desktop.agentWindowNamed(QStringLiteral("Miruon"));
    // A window can be listed before its contents are drawn, so the picture is taken half a second
    // later.
    pumpEvents(500);
    const QImage picture = desktop.windowPicture(box);
    desktop.keepScreenshot(picture, "wrong-password.png");
    const QStringList texts = screenTexts(readScreenText(picture));
    // The picture can hold other text besides the message, so one matching line is enough. On
    // failure all the lines read are printed.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& text) {
        return readsAs(text,
                       QStringLiteral("휴대폰 번호나 비밀번호가 맞지않습니다. 다시 시도 해주세요"));
    })) << texts.join(u'|').toStdString();
    // The refused password was sent once and not tried again while the box stood open.
    EXPECT_EQ(desktop.signInRequests(), 1);
    EXPECT_FALSE(desktop.agentWindowNamed(QStringLiteral("미르온")))
        << "not before the box is closed";

    desktop.session().key(QStringLiteral("Return"));
    ASSERT_TRUE(desktop.waitForAgentWindow(QStringLiteral("미르온")));
    EXPECT_TRUE(waitUntil([&] { return !desktop.agentWindowNamed(QStringLiteral("Miruon")); }));

    // Closed, the login window comes back with a left click on the icon while signed out.
    desktop.session().key(QStringLiteral("Escape"));
    // The old login window has to be gone before the click, or the wait after it would be met by
    // the window that is still closing.
    ASSERT_TRUE(waitUntil([&] { return desktop.agentWindowNames().isEmpty(); }));
    desktop.session().click(desktop.trayIcon().center());
    EXPECT_TRUE(desktop.waitForAgentWindow(QStringLiteral("미르온"), 5000));
}

namespace {

// The X server dies under the agent (a crashed or killed desktop): the agent ends at once by
// itself, as a program whose display is gone, and does not crash on its way out.
void ExpectAnEndWithoutACrashWhenTheDisplayDies(AgentDesktop& desktop) {
    // The ids are fetched while the session still runs, and the first one is the process killed.
    // SIGKILL cannot be caught, so the server gets no chance to take leave of its clients.
    const std::vector<pid_t> session = desktop.session().processIds();
    ASSERT_FALSE(session.empty());
    ASSERT_EQ(::kill(session.front(), SIGKILL), 0);
    QProcess& agent = desktop.agent();
    ASSERT_TRUE(agent.waitForFinished(5000));
    // QProcess reports an end by a signal, such as a segmentation fault or an abort, as CrashExit.
    // NormalExit with code 1 therefore means that the agent ended itself, and sets this end apart
    // from the 0 of a chosen exit.
    EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit)
        << agent.readAllStandardError().toStdString();
    EXPECT_EQ(agent.exitCode(), 1);
    EXPECT_TRUE(desktop.appLog().contains(
        QStringLiteral("The connection to the display broke; the agent ends")))
        << desktop.appLog().toStdString();
}

}  // namespace

TEST_F(AgentSession, TheDisplayDyingEndsASignedInAgentWithoutACrash) {
    desktop.storeAccount(kDemoMobile, kDemoPassword, true);
    desktop.startAgent();
    ASSERT_TRUE(desktop.waitForLogLine(kSignedIn)) << desktop.appLog().toStdString();
    pumpEvents(1000);  // the relayed-message poll is waiting at the server
    ExpectAnEndWithoutACrashWhenTheDisplayDies(desktop);
}

TEST_F(AgentSession, TheDisplayDyingEndsAnAgentShowingItsLoginWindowWithoutACrash) {
    // No account is stored, so the agent has nothing to sign in with and shows its login window.
    desktop.startAgent();
    ASSERT_TRUE(desktop.waitForAgentWindow(QStringLiteral("미르온")));
    ExpectAnEndWithoutACrashWhenTheDisplayDies(desktop);
}

namespace {

// The agent started by netns-run in a namespace with only loopback, and the devserver beside it
// in that namespace: "up" and "down" bring an interface with an address up and down there.
class OfflineAgent {
public:
    // The order matters. The agent reads its service address from its start, so that is set first.
    // The server comes last, because it joins the namespace through the process id of the running
    // helper.
    explicit OfflineAgent(AgentDesktop& desktop) : m_desktop(desktop) {
        m_desktop.setServiceUrl(QStringLiteral("http://127.0.0.1:%1").arg(kPort));
        // The channels stay apart because standard output carries the helper's one-line answers
        // and standard error its complaints. Merged, a complaint could be taken for an answer.
        m_helper = &m_desktop.startAgentAs({QStringLiteral(NETNS_RUN), QStringLiteral(MIRUON_PATH)},
                                           QProcess::SeparateChannels);
        const QString started = Answer();
        // Without "started" there is no agent. Exit code 77 is kept as a refusal, on which the
        // test is skipped. After any other code both m_refusal and m_ready stay unset, and the
        // test fails with problem().
        if (!started.startsWith(QStringLiteral("started "))) {
            m_helper->waitForFinished(5000);
            if (m_helper->exitCode() == 77)
                m_refusal = QString::fromUtf8(m_helper->readAllStandardError()).trimmed();
            return;
        }
        // "started " is eight characters long, so "started 4321" gives 4321. The desktop needs
        // this number because the process it launched is netns-run and not the agent.
        m_desktop.setAgentPid(started.mid(8).toLongLong());
        m_server.setLauncher({QStringLiteral("nsenter"),
                              QStringLiteral("--net=/proc/%1/ns/net").arg(m_helper->processId())},
                             kPort);
        m_ready = m_server.start();
    }

    bool ready() const { return m_ready; }
    const QString& refusal() const { return m_refusal; }
    DevServerProcess& server() { return m_server; }
    // What netns-run and the server said, for a start that went wrong.
    QString problem() {
        // Reading standard error empties it, so after a refusal its text is found in refusal() and
        // no longer here.
        return QString::fromUtf8(m_helper->readAllStandardError() + m_server.errorOutput());
    }

    // Says `word` to netns-run; true once the change is made.
    bool Say(const QString& word) {
        // The helper confirms a change by repeating the word. If it ends or stays silent, Answer()
        // gives an empty string, and the result is false.
        m_helper->write(word.toUtf8() + '\n');
        const QString answer = Answer();
        EXPECT_EQ(answer, word);
        return answer == word;
    }

private:
    // Each network namespace has its own ports, so a fixed number does not collide with a server
    // on the host.
    static constexpr int kPort = 18080;

    // No event loop runs here: the pipe is read while waiting.
    QString Answer() {
        // Waits at most 20 s in slices of 100 ms, and stops early when the helper has ended. With
        // no full line by then, the result is whatever part was read, possibly empty.
        const QDeadlineTimer deadline(20000);
        while (!m_helper->canReadLine() && m_helper->state() != QProcess::NotRunning &&
               !deadline.hasExpired())
            m_helper->waitForReadyRead(100);
        return QString::fromUtf8(m_helper->readLine()).trimmed();
    }

    AgentDesktop& m_desktop;
    // Points at the process that startAgentAs returned by reference. This class does not delete
    // it, so it must not outlive the desktop.
    QProcess* m_helper = nullptr;
    DevServerProcess m_server;
    QString m_refusal;
    bool m_ready = false;
};

// Whether rows `top` to `bottom` of the picture hold text: pixels darker than mid-grey.
bool HasDarkInk(const QImage& picture, int top, int bottom) {
    // Rows beyond the picture's lower edge are left out, so an empty picture simply holds no ink.
    // On qGray's scale of 0 to 255, a pixel of grey 90 counts and one of 128 does not.
    for (int y = top; y <= bottom && y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 100)
                return true;
    return false;
}

int Count(const QString& text, const QString& part) {
    return int(text.count(part));
}

}  // namespace

TEST_F(AgentSession, StartedWithoutANetworkItIsOfflineAndSignsInWhenAnInterfaceComesAndGoes) {
    desktop.storeAccount(kDemoMobile, kDemoPassword, true);
    OfflineAgent offline(desktop);
    if (!offline.refusal().isEmpty())
        GTEST_SKIP() << "this machine refuses a network namespace: "
                     << offline.refusal().toStdString();
    ASSERT_TRUE(offline.ready()) << offline.problem().toStdString();

    ASSERT_TRUE(desktop.waitForLogLine(kSignedOut)) << desktop.appLog().toStdString();
    ASSERT_TRUE(desktop.waitForTrayIcon());
    pumpEvents(500);
    EXPECT_EQ(desktop.agentWindowNames(), QStringList()) << "no login window while offline";
    QRect menu;
    const auto lines = desktop.openTrayMenu(&menu);
    desktop.keepScreenshot(desktop.session().screenshot().copy(menu), "menu-offline.png");
    ExpectMenu(lines, kOfflineMenu);
    desktop.closeMenu();
    EXPECT_EQ(desktop.signInRequests(offline.server()), 0);

    ASSERT_TRUE(offline.Say(QStringLiteral("up")));
    QElapsedTimer sinceUp;
    sinceUp.start();
    // The connection gets 3 s to settle before the agent signs in over it.
    pumpEvents(2500);
    EXPECT_EQ(desktop.signInRequests(offline.server()), 0) << "no sign-in before 3 s";
    ASSERT_TRUE(desktop.waitForLogLine(kSignedIn, 10000)) << desktop.appLog().toStdString();
    EXPECT_GE(sinceUp.elapsed(), 3000);
    EXPECT_LT(sinceUp.elapsed(), 5000) << "signed in by itself within 5 s";
    EXPECT_EQ(desktop.signInRequests(offline.server()), 1);
    ExpectMenu(desktop.openTrayMenu(), kSignedInMenu);
    desktop.closeMenu();

    ASSERT_TRUE(offline.Say(QStringLiteral("down")));
    ASSERT_TRUE(waitUntil([&] { return Count(desktop.appLog(), kSignedOut) == 2; }))
        << desktop.appLog().toStdString();
    ExpectMenu(desktop.openTrayMenu(), kOfflineMenu);
    desktop.closeMenu();
    EXPECT_EQ(desktop.agentWindowNames(), QStringList());

    ASSERT_TRUE(desktop.chooseFromTrayMenu(QStringLiteral("끝내기")));
    ASSERT_TRUE(desktop.agent().waitForFinished(5000));
    EXPECT_EQ(desktop.agent().exitCode(), 0) << "netns-run passes the agent's exit code on";
    EXPECT_EQ(Count(desktop.appLog(), kSignedOut), 2) << "signed out already: no third line";
}

TEST_F(AgentSession, ANetworkLostWhileItSettlesKeepsTheAgentOfflineUntilItComesBackToStay) {
    desktop.storeAccount(kDemoMobile, kDemoPassword, true);
    OfflineAgent offline(desktop);
    if (!offline.refusal().isEmpty())
        GTEST_SKIP() << "this machine refuses a network namespace: "
                     << offline.refusal().toStdString();
    ASSERT_TRUE(offline.ready()) << offline.problem().toStdString();
    ASSERT_TRUE(desktop.waitForLogLine(kSignedOut)) << desktop.appLog().toStdString();
    ASSERT_TRUE(desktop.waitForTrayIcon());

    // Up for a second, then gone again before the 3 s are over.
    ASSERT_TRUE(offline.Say(QStringLiteral("up")));
    pumpEvents(1000);
    ASSERT_TRUE(offline.Say(QStringLiteral("down")));
    pumpEvents(4000);
    EXPECT_EQ(desktop.signInRequests(offline.server()), 0);
    EXPECT_FALSE(desktop.appLog().contains(kSignedIn)) << desktop.appLog().toStdString();
    EXPECT_EQ(desktop.agentWindowNames(), QStringList()) << "no login window, no message box";
    ExpectMenu(desktop.openTrayMenu(), kOfflineMenu);
    desktop.closeMenu();

    // Back to stay: the agent signs in once the connection has settled.
    ASSERT_TRUE(offline.Say(QStringLiteral("up")));
    ASSERT_TRUE(desktop.waitForLogLine(kSignedIn, 10000)) << desktop.appLog().toStdString();
    EXPECT_EQ(desktop.signInRequests(offline.server()), 1);
    ExpectMenu(desktop.openTrayMenu(), kSignedInMenu);
    desktop.closeMenu();
}

TEST_F(AgentSession, AQueuedMessagePopsUpAndAClickConfirmsItAndOpensItsLink) {
    desktop.storeAccount(kDemoMobile, kDemoPassword, true);
    desktop.startAgent();
    ASSERT_TRUE(desktop.waitForLogLine(kSignedIn)) << desktop.appLog().toStdString();
    ASSERT_TRUE(desktop.waitForTrayIcon());
    // The agent's poll waits at the server.
    ASSERT_TRUE(waitUntil([&] {
        const auto answer = desktop.server().client()->Get("/__devserver/held-polls");
        return answer && answer->status == 200 && answer->body.find(":1") != std::string::npos;
    })) << desktop.appLog().toStdString();
    // The pointer is parked in a corner before the reference picture, so that its movement does
    // not show up as a changed area.
    desktop.session().mouseMove(QPoint(10, 10));
    const QImage before = desktop.session().screenshot();

    const QString title = QStringLiteral("새 견적 요청");
    const QString link = QStringLiteral("https://www.orvelle.com/quote/7");
    const QJsonObject queued{{"mobile", kDemoMobile},
                             {"title", title},
                             {"message", QStringLiteral("도면 한 장이 도착했습니다")},
                             {"link", link}};
    const auto answer = desktop.server().client()->Post(
        "/__devserver/messages", QJsonDocument(queued).toJson().toStdString(), "application/json");
    ASSERT_TRUE(answer && answer->status == 201);
    QElapsedTimer sinceQueued;
    sinceQueued.start();
    // The server chooses the id. It is kept to recognise the agent's report about this very
    // message.
    const int id = QJsonDocument::fromJson(QByteArray::fromStdString(answer->body))
                       .object()
                       .value(QStringLiteral("id"))
                       .toInt();

    // The popup at the bottom right, above the tray host, whole and with its title drawn.
    // It shows for 3 s: the first such look is clicked at once.
    QRect popup;
    QImage screen;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Each look compares a new screenshot with the one from before. A popup that is not
            // yet whole gives another size, and one without its title has no ink in rows 38 to 64,
            // so both lead to another look.
            screen = desktop.session().screenshot();
            popup = changedArea(before, screen);
            return popup.size() == QSize(320, 140) && HasDarkInk(screen.copy(popup), 38, 64);
        },
        10000))
        << "changed: " << popup.width() << "x" << popup.height();
    EXPECT_LT(sinceQueued.elapsed(), 5000) << "popped up within 5 s";
    // A click on the message while it shows; what it showed is read afterwards.
    desktop.session().click(popup.topLeft() + QPoint(160, 100));
    const QImage picture = screen.copy(popup);
    desktop.keepScreenshot(picture, "popup.png");
    // QRect::right() is left + width - 1. On a screen 1920 wide, a popup 320 wide that touches the
    // edge starts at 1600 and has its right at 1919.
    EXPECT_EQ(popup.right(), desktop.session().screenSize().width() - 1);
    // Below the caption bar: the title, a rule, the message.
    const QStringList texts = screenTexts(readScreenText(picture.copy(0, 32, 320, 108)));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& text) {
        return readsAs(text, title);
    })) << texts.join(u'|').toStdString();

    ASSERT_TRUE(waitUntil([&] { return !desktop.requests("/sms/redis-reception/").isEmpty(); }))
        << desktop.appLog().toStdString();
    const QJsonArray reports = desktop.requests("/sms/redis-reception/");
    // One click gives one report. Its values arrive as text in the query, so the id is compared as
    // a string.
    ASSERT_EQ(reports.size(), 1);
    const QJsonObject query = reports[0].toObject().value(QStringLiteral("query")).toObject();
    EXPECT_EQ(query.value(QStringLiteral("id")).toString(), QString::number(id));
    EXPECT_EQ(query.value(QStringLiteral("mobile")).toString(), kDemoMobile);
    EXPECT_EQ(query.value(QStringLiteral("confirm")).toString(), QStringLiteral("y"));
    // The whole list is compared, so the link must have been opened once and nothing else with it.
    EXPECT_TRUE(waitUntil([&] { return desktop.openedAddresses() == QStringList{link}; }))
        << desktop.openedAddresses().join(u',').toStdString();
    EXPECT_TRUE(desktop.appLog().contains(QStringLiteral("Message Hyperlink: ") + link));
}

TEST_F(AgentSession, TheNetworkBackWhileTheOfflineBoxIsOpenSignsInOnceTheBoxIsClosed) {
    desktop.storeAccount(kDemoMobile, kDemoPassword, false);
    OfflineAgent offline(desktop);
    if (!offline.refusal().isEmpty())
        GTEST_SKIP() << "this machine refuses a network namespace: "
                     << offline.refusal().toStdString();
    ASSERT_TRUE(offline.ready()) << offline.problem().toStdString();
    ASSERT_TRUE(desktop.waitForLogLine(kSignedOut)) << desktop.appLog().toStdString();
    ASSERT_TRUE(desktop.waitForTrayIcon());

    // Offline, a left click offers the login window; its button says there is no network.
    desktop.session().click(desktop.trayIcon().center());
    ASSERT_TRUE(desktop.waitForAgentWindow(QStringLiteral("미르온")));
    const quint32 login = desktop.agentWindowNamed(QStringLiteral("미르온"));
    ASSERT_TRUE(waitUntil(
        [&] { return desktop.session().windowGeometry(login).size() == QSize(578, 675); }));
    desktop.session().click(desktop.session().windowGeometry(login).topLeft() + QPoint(290, 318));
    ASSERT_TRUE(desktop.waitForAgentWindow(QStringLiteral("Miruon")));
    QStringList texts;
    EXPECT_TRUE(waitUntil([&] {
        texts = screenTexts(readScreenText(
            desktop.windowPicture(desktop.agentWindowNamed(QStringLiteral("Miruon")))));
        // Its start is enough to tell it from the other boxes.
        return std::any_of(texts.begin(), texts.end(), [](const QString& text) {
            return text.startsWith(QStringLiteral("인터넷"));
        });
    })) << texts.join(u'|').toStdString();

    // The network comes back and settles while the box is open: the sign-in it asks for waits.
    ASSERT_TRUE(offline.Say(QStringLiteral("up")));
    pumpEvents(5000);
    EXPECT_EQ(desktop.signInRequests(offline.server()), 0) << "not while the box is open";
    desktop.session().key(QStringLiteral("Return"));
    ASSERT_TRUE(desktop.waitForLogLine(kSignedIn, 10000)) << desktop.appLog().toStdString();
    EXPECT_EQ(desktop.signInRequests(offline.server()), 1);
    EXPECT_TRUE(waitUntil([&] { return desktop.agentWindowNames().isEmpty(); }))
        << "signed in, the login window goes";
    ExpectMenu(desktop.openTrayMenu(), kSignedInMenu);
    desktop.closeMenu();
}
