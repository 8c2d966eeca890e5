// The agent's session as a member sees it on a desktop: the tray icon and its menu, the
// sign-in, the network going and coming back, relayed messages, the exit.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonObject>

#include "tests/common/EventWait.h"
#include "tests/e2e/AgentDesktop.h"

using namespace testenv;

namespace {

const QString kSignedIn = QStringLiteral("미르온에 로그인 되었습니다. (01012345678)");
const QString kSignedOut = QStringLiteral("미르온에 로그아웃 되었습니다. (01012345678)");
const QString kOfflineNotice = QStringLiteral("인터넷이 연결되지 않았습니다.");

struct Item {
    QString text;
    bool bold = false;
    bool greyed = false;
};

// The menu as read off the screen, against what it should say.
void ExpectMenu(const std::vector<ScreenTextLine>& lines, const std::vector<Item>& expected) {
    ASSERT_EQ(lines.size(), expected.size()) << screenTexts(lines).join(u'|').toStdString();
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(readsAs(lines[i].text, expected[i].text))
            << lines[i].text.toStdString() << " for " << expected[i].text.toStdString();
        EXPECT_EQ(lines[i].bold, expected[i].bold) << expected[i].text.toStdString();
        EXPECT_EQ(lines[i].greyed, expected[i].greyed) << expected[i].text.toStdString();
    }
}

const std::vector<Item> kSignedInMenu = {{QStringLiteral("로그아웃")},
                                         {QStringLiteral("미르온 웹사이트 열기"), true},
                                         {QStringLiteral("미르캐드 실행")},
                                         {QStringLiteral("끝내기")}};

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
    QProcess& agent = desktop.startAgent();
    ASSERT_TRUE(desktop.waitForLogLine(kSignedIn)) << desktop.appLog().toStdString();
    EXPECT_EQ(desktop.signInRequests(), 1);
    ASSERT_TRUE(desktop.waitForTrayIcon());
    pumpEvents(1000);
    EXPECT_EQ(desktop.agentWindowNames(), QStringList()) << "no window comes up";

    QRect menu;
    const auto lines = desktop.openTrayMenu(&menu);
    desktop.keepScreenshot(desktop.session().screenshot().copy(menu), "menu-signed-in.png");
    ExpectMenu(lines, kSignedInMenu);
    desktop.closeMenu();

    // A left click while signed in does nothing.
    desktop.session().click(desktop.trayIcon().center());
    pumpEvents(1500);
    EXPECT_EQ(desktop.agentWindowNames(), QStringList());

    ASSERT_TRUE(desktop.chooseFromTrayMenu(QStringLiteral("끝내기")));
    ASSERT_TRUE(agent.waitForFinished(5000));
    EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(agent.exitCode(), 0);
    const QString log = desktop.appLog();
    const qsizetype signedOut = log.indexOf(kSignedOut);
    EXPECT_GT(signedOut, log.indexOf(kSignedIn));
    EXPECT_GT(log.indexOf(QStringLiteral("<< 미르온")), signedOut) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("demo-token"))) << "the token is never logged";
}

TEST_F(AgentSession, AWrongPasswordSaysSoThenOffersTheLoginWindow) {
    desktop.storeAccount(kDemoMobile, QStringLiteral("wrong"), true);
    desktop.startAgent();
    ASSERT_TRUE(desktop.waitForAgentWindow(QStringLiteral("Miruon")))
        << desktop.agentWindowNames().join(u',').toStdString();
    const quint32 box = desktop.agentWindowNamed(QStringLiteral("Miruon"));
    pumpEvents(500);
    const QImage picture = desktop.windowPicture(box);
    desktop.keepScreenshot(picture, "wrong-password.png");
    const QStringList texts = screenTexts(readScreenText(picture));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& text) {
        return readsAs(text,
                       QStringLiteral("휴대폰 번호나 비밀번호가 맞지않습니다. 다시 시도 해주세요"));
    })) << texts.join(u'|').toStdString();
    EXPECT_EQ(desktop.signInRequests(), 1);
    EXPECT_FALSE(desktop.agentWindowNamed(QStringLiteral("미르온")))
        << "not before the box is closed";

    desktop.session().key(QStringLiteral("Return"));
    ASSERT_TRUE(desktop.waitForAgentWindow(QStringLiteral("미르온")));
    EXPECT_TRUE(waitUntil([&] { return !desktop.agentWindowNamed(QStringLiteral("Miruon")); }));

    // Closed, the login window comes back with a left click on the icon while signed out.
    desktop.session().key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntil([&] { return desktop.agentWindowNames().isEmpty(); }));
    desktop.session().click(desktop.trayIcon().center());
    EXPECT_TRUE(desktop.waitForAgentWindow(QStringLiteral("미르온"), 5000));
}
