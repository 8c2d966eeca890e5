// The login window as a member meets it on a desktop: skinned as the default skin draws it,
// keeping the registry equal to what is typed and ticked, signing in with its button.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include "platform/registry/Registry.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/EventWait.h"
#include "tests/e2e/AgentDesktop.h"

using namespace testenv;

namespace {

const QString kTitle = QStringLiteral("미르온");
const QString kRunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kSignedIn = QStringLiteral("미르온에 로그인 되었습니다. (01012345678)");
const QString kSkin = QStringLiteral(SKIN_FOLDER);

// The skinned frame around the client area: a 36-pixel caption and 1-pixel sides.
const QPoint kClientOrigin(1, 36);
const QSize kWindowSize(578, 675);
// Places in the client area, at 7 × 13 pixels per 4 × 8 dialog units.
const QPoint kMobileBox(289, 153);
const QPoint kPasswordBox(289, 212);
const QPoint kLoginButton(289, 282);
const QPoint kAutoStartBox(106, 343);
const QPoint kAutoLoginBox(369, 343);
const QPoint kRegisterButton(169, 415);
const QPoint kFindIdButton(335, 415);
// The check boxes with their texts.
const QRect kAutoStartLabel(94, 328, 178, 30);
const QRect kAutoLoginLabel(357, 328, 121, 30);

QImage SkinPicture(const QString& name) {
    return QImage(kSkin + u'/' + name).convertToFormat(QImage::Format_RGB32);
}

// Whether `picture` shows in `screen` with its top-left corner within 3 pixels of `expected`,
// pixel for pixel but for magenta, which is not drawn.
bool ShowsPicture(const QImage& screen, const QImage& picture, QPoint expected) {
    const QImage shown = screen.convertToFormat(QImage::Format_RGB32);
    const QImage wanted = picture.convertToFormat(QImage::Format_RGB32);
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 6 && std::abs(qGreen(a) - qGreen(b)) <= 6 &&
               std::abs(qBlue(a) - qBlue(b)) <= 6;
    };
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint at = expected + QPoint(dx, dy);
            if (!shown.rect().contains(QRect(at, wanted.size())))
                continue;
            bool same = true;
            for (int y = 0; same && y < wanted.height(); ++y)
                for (int x = 0; same && x < wanted.width(); ++x) {
                    const QRgb pixel = wanted.pixel(x, y);
                    same = pixel == qRgb(255, 0, 255) ||
                           near(pixel, shown.pixel(at.x() + x, at.y() + y));
                }
            if (same)
                return true;
        }
    return false;
}

// Dark pixels in a check box's mark: a tick has them, an empty box's grey outline has none.
int TickInk(const QImage& window, QPoint clientCentre) {
    int ink = 0;
    const QPoint centre = kClientOrigin + clientCentre;
    for (int y = centre.y() - 7; y <= centre.y() + 7; ++y)
        for (int x = centre.x() - 7; x <= centre.x() + 7; ++x)
            ink += qGray(window.pixel(x, y)) < 100;
    return ink;
}

QString RunValue() {
    platform::RegKey key;
    std::vector<platform::RegValue> values;
    if (key.open(kRunKey, platform::KEY_READ) != platform::ERROR_SUCCESS ||
        key.values(values) != platform::ERROR_SUCCESS)
        return QString();
    for (const platform::RegValue& value : values)
        if (value.name == kTitle)
            return platform::regTextFromData(value.data);
    return QString();
}

// A switch of the settings key as the agent stores it, a DWORD; -1 when it is not there.
int Switch(const QString& name) {
    platform::RegKey key;
    std::vector<platform::RegValue> values;
    if (key.open(QStringLiteral("Software\\Orvelle\\Miruon"), platform::KEY_READ) !=
            platform::ERROR_SUCCESS ||
        key.values(values) != platform::ERROR_SUCCESS)
        return -1;
    for (const platform::RegValue& value : values)
        if (value.name == name && value.type == platform::REG_DWORD && value.data.size() == 4)
            return qFromLittleEndian<quint32>(value.data.constData());
    return -1;
}

QString AutostartEntry() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") +
           QStringLiteral("/autostart/orvelle-run-미르온.desktop");
}

class LoginWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.session().isRunning());
        ASSERT_TRUE(desktop.server().isRunning()) << desktop.server().errorOutput().toStdString();
        // An installation makes the Run key; the agent only writes its value.
        platform::RegKey run;
        ASSERT_EQ(run.create(kRunKey, platform::KEY_ALL_ACCESS), platform::ERROR_SUCCESS);
    }

    // Starts the agent and waits for its login window on the screen, with the pointer away.
    void StartAndWaitForWindow() {
        desktop.startAgent();
        ASSERT_TRUE(desktop.waitForAgentWindow(kTitle))
            << desktop.agentWindowNames().join(u',').toStdString();
        m_window = desktop.agentWindowNamed(kTitle);
        ASSERT_TRUE(waitUntil([&] { return WindowGeometry().size() == kWindowSize; }))
            << "the skin's frame size";
        desktop.session().mouseMove(QPoint(5, 5));
    }

    QRect WindowGeometry() { return desktop.session().windowGeometry(m_window); }
    QPoint OnScreen(QPoint client) { return WindowGeometry().topLeft() + kClientOrigin + client; }
    void Click(QPoint client) {
        desktop.session().click(OnScreen(client));
        desktop.session().mouseMove(QPoint(5, 5));
    }
    bool WindowShown() const { return desktop.agentWindowNamed(kTitle) != 0; }

    // The focus reaches the mobile box a moment after the window shows: until then keys go
    // elsewhere, so a digit is typed again until the box takes one.
    void WaitForFocusInMobileBox() {
        const bool focused = waitUntil(
            [&] {
                desktop.session().type(QStringLiteral("7"));
                return waitUntil([&] { return desktop.setting("Mobile") == "7"; }, 300);
            },
            5000);
        ASSERT_TRUE(focused) << desktop.setting("Mobile").toStdString();
        desktop.session().key(QStringLiteral("BackSpace"));
        ASSERT_TRUE(waitUntil([&] { return desktop.setting("Mobile").isEmpty(); }));
    }

    AgentDesktop desktop;
    quint32 m_window = 0;
};

}  // namespace

TEST_F(LoginWindow, FirstStartShowsTheSkinnedWindowAndFollowsTheStartUpSwitchAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForWindow());
    // Painted once the logo shows; the rest is drawn by then.
    const QImage logo(QStringLiteral(LOGO_PICTURE));
    QImage window;
    EXPECT_TRUE(waitUntil([&] {
        window = desktop.windowPicture(m_window);
        return ShowsPicture(window, logo, kClientOrigin + QPoint(175, 46));
    })) << "logo";
    desktop.keepScreenshot(window, "login-first-start.png");

    // The frame's pieces, the logo, the decoration and the three picture buttons, each as the
    // skin and the agent's bitmaps have them.
    const QImage frame = SkinPicture(QStringLiteral("Frame.png"));
    EXPECT_TRUE(ShowsPicture(window, frame.copy(0, 36, 12, 8), QPoint(0, 675 - 8)))
        << "bottom-left corner";
    EXPECT_TRUE(ShowsPicture(window, frame.copy(13, 36, 12, 8), QPoint(578 - 12, 675 - 8)))
        << "bottom-right corner";
    EXPECT_TRUE(ShowsPicture(window, frame.copy(0, 120, 150, 36), QPoint(356, 0)))
        << "the caption's art";
    EXPECT_TRUE(ShowsPicture(window, frame.copy(0, 92, 30, 28), QPoint(578 - 38, 4)))
        << "the close button";
    EXPECT_TRUE(ShowsPicture(window, QImage(QStringLiteral(DECORATION_PICTURE)),
                             kClientOrigin + QPoint(47, 502)))
        << "decoration";
    EXPECT_TRUE(ShowsPicture(window, SkinPicture("LoginButton.png").copy(0, 0, 383, 48),
                             kClientOrigin + QPoint(98, 258)))
        << "LOGIN";
    EXPECT_TRUE(ShowsPicture(window, SkinPicture("RegisterButton.png").copy(0, 0, 142, 36),
                             kClientOrigin + QPoint(98, 397)))
        << "REGISTER";
    EXPECT_TRUE(ShowsPicture(window, SkinPicture("FindIdButton.png").copy(0, 0, 142, 36),
                             kClientOrigin + QPoint(264, 397)))
        << "FINDID";

    // The agent's icon in both its sizes, for the task bar and the window switcher.
    const QString icon = QString::fromUtf8(desktop.session().run(
        {QStringLiteral("xprop"), QStringLiteral("-len"), QStringLiteral("1000000"),
         QStringLiteral("-id"), QString::number(m_window), QStringLiteral("_NET_WM_ICON")}));
    EXPECT_TRUE(icon.contains(QStringLiteral("Icon (48 x 48)")) &&
                icon.contains(QStringLiteral("Icon (256 x 256)")))
        << icon.split(u'\n').filter(QStringLiteral("Icon (")).join(u' ').toStdString();

    // Both check boxes with their texts, start-with-the-desktop ticked on a first start.
    const auto label = [&](const QRect& area) {
        QString text =
            screenTexts(readScreenText(window.copy(area.translated(kClientOrigin)))).join(u'|');
        // The mark itself reads as a bracket or a bar, or not at all.
        while (!text.isEmpty() && text.front().script() != QChar::Script_Hangul)
            text.remove(0, 1);
        return text;
    };
    const QString autoStartLabel = label(kAutoStartLabel);
    EXPECT_TRUE(readsAs(autoStartLabel, QStringLiteral("윈도우 시작 시 자동실행")))
        << autoStartLabel.toStdString();
    const QString autoLoginLabel = label(kAutoLoginLabel);
    EXPECT_TRUE(readsAs(autoLoginLabel, QStringLiteral("자동 로그인")))
        << autoLoginLabel.toStdString();
    EXPECT_GT(TickInk(window, kAutoStartBox), 8);
    EXPECT_EQ(TickInk(window, kAutoLoginBox), 0);

    // Empty, each box says what goes into it.
    for (const auto& [box, hint] :
         {std::pair{QRect(98, 130, 383, 47), QStringLiteral("휴대폰 번호")},
          std::pair{QRect(98, 189, 383, 47), QStringLiteral("비밀번호")}}) {
        QString shown = label(box);
        EXPECT_TRUE(readsAs(shown, hint)) << shown.toStdString();
    }

    // The start-up entry is written, the switches stored.
    EXPECT_EQ(RunValue(), QStringLiteral("\"%1\" /AutoStart").arg(QStringLiteral(MIRUON_PATH)));
    EXPECT_TRUE(QFile::exists(AutostartEntry()));
    EXPECT_EQ(Switch("AutoStart"), 1);
    EXPECT_EQ(Switch("AutoLogin"), 0);

    // Unticked, the entry goes at once, before any sign-in.
    Click(kAutoStartBox);
    EXPECT_TRUE(waitUntil([] { return RunValue().isEmpty() && !QFile::exists(AutostartEntry()); }));
    EXPECT_EQ(Switch("AutoStart"), 0);
    EXPECT_TRUE(
        waitUntil([&] { return TickInk(desktop.windowPicture(m_window), kAutoStartBox) == 0; }));
    EXPECT_EQ(desktop.signInRequests(), 0);

    // The two small buttons open the service's pages in the member's browser.
    const QString service = desktop.environment().value(QStringLiteral("MIRUON_SERVICE_BASE_URL"));
    Click(kRegisterButton);
    EXPECT_TRUE(waitUntil([&] { return desktop.openedAddresses().size() == 1; }));
    Click(kFindIdButton);
    EXPECT_TRUE(waitUntil([&] { return desktop.openedAddresses().size() == 2; }));
    EXPECT_EQ(desktop.openedAddresses(),
              QStringList({service + QStringLiteral("/member/check-officeno/"),
                           service + QStringLiteral("/member/password_find/")}));

    // The caption's close button hides the window; the agent stays in the tray.
    desktop.session().click(WindowGeometry().topLeft() + QPoint(578 - 23, 18));
    EXPECT_TRUE(waitUntil([&] { return !WindowShown(); }));
    EXPECT_EQ(desktop.agent().state(), QProcess::Running);
}

TEST_F(LoginWindow, EveryKeystrokeIsStoredThePasswordAsCipherTextAndEnterDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForWindow());
    ASSERT_NO_FATAL_FAILURE(WaitForFocusInMobileBox());

    desktop.session().type(QStringLiteral("01099998888"));
    ASSERT_TRUE(waitUntil([&] { return desktop.setting("Mobile") == "01099998888"; }))
        << desktop.setting("Mobile").toStdString();
    desktop.session().key(QStringLiteral("Tab"));
    desktop.session().type(QStringLiteral("s3cret-Pw"));
    ASSERT_TRUE(waitUntil([&] {
        return DecryptPassword(desktop.setting("Password")) == "s3cret-Pw";
    })) << desktop.setting("Password").toStdString();
    EXPECT_FALSE(desktop.setting("Password").contains(QStringLiteral("s3cret")));

    // Enter in either box: no sign-in, no message, the window stays.
    desktop.session().key(QStringLiteral("Return"));
    desktop.session().key(QStringLiteral("shift+Tab"));
    desktop.session().key(QStringLiteral("Return"));
    pumpEvents(1000);
    EXPECT_EQ(desktop.agentWindowNames(), QStringList{kTitle});
    EXPECT_EQ(desktop.signInRequests(), 0);

    // Cleared, the password is stored empty.
    desktop.session().key(QStringLiteral("Tab"));
    desktop.session().key(QStringLiteral("ctrl+a"));
    desktop.session().key(QStringLiteral("BackSpace"));
    ASSERT_TRUE(waitUntil([&] { return desktop.setting("Password").isEmpty(); }));
    EXPECT_TRUE(desktop.hasSetting("Password"));
    desktop.session().type(QStringLiteral("again"));
    ASSERT_TRUE(waitUntil([&] { return DecryptPassword(desktop.setting("Password")) == "again"; }));

    // Closed without signing in: the window hides, the agent stays, the values too.
    desktop.session().key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntil([&] { return !WindowShown(); }));
    EXPECT_EQ(desktop.agent().state(), QProcess::Running);
    EXPECT_EQ(desktop.setting("Mobile"), QStringLiteral("01099998888"));
    EXPECT_EQ(DecryptPassword(desktop.setting("Password")), QStringLiteral("again"));
}

TEST_F(LoginWindow, LoginSignsInAndWithAutomaticSignInTheNextStartShowsNoWindow) {
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForWindow());
    ASSERT_NO_FATAL_FAILURE(WaitForFocusInMobileBox());
    desktop.session().type(kDemoMobile);
    desktop.session().key(QStringLiteral("Tab"));
    desktop.session().type(kDemoPassword);
    ASSERT_TRUE(
        waitUntil([&] { return DecryptPassword(desktop.setting("Password")) == kDemoPassword; }));
    Click(kAutoLoginBox);
    ASSERT_TRUE(waitUntil([&] { return Switch("AutoLogin") == 1; }));

    Click(kLoginButton);
    ASSERT_TRUE(desktop.waitForLogLine(kSignedIn)) << desktop.appLog().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !WindowShown(); })) << "the window hides";
    EXPECT_EQ(desktop.signInRequests(), 1);
    const auto menu = desktop.openTrayMenu();
    ASSERT_FALSE(menu.empty());
    EXPECT_TRUE(readsAs(menu.front().text, QStringLiteral("로그아웃")))
        << menu.front().text.toStdString();
    desktop.closeMenu();

    EXPECT_EQ(desktop.stopAgent(), 0);
    desktop.startAgent();
    ASSERT_TRUE(waitUntil([&] { return desktop.appLog().count(kSignedIn) == 2; }))
        << desktop.appLog().toStdString();
    EXPECT_EQ(desktop.signInRequests(), 2);
    pumpEvents(1000);
    EXPECT_EQ(desktop.agentWindowNames(), QStringList()) << "no window comes up";
}

TEST_F(LoginWindow, AWrongPasswordSaysSoThenShowsTheWindowAgainWithWhatWasTyped) {
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForWindow());
    ASSERT_NO_FATAL_FAILURE(WaitForFocusInMobileBox());
    desktop.session().type(kDemoMobile);
    desktop.session().key(QStringLiteral("Tab"));
    desktop.session().type(QStringLiteral("wrong"));
    ASSERT_TRUE(waitUntil([&] { return DecryptPassword(desktop.setting("Password")) == "wrong"; }));

    Click(kLoginButton);
    ASSERT_TRUE(desktop.waitForAgentWindow(QStringLiteral("Miruon")))
        << desktop.agentWindowNames().join(u',').toStdString();
    QStringList texts;
    EXPECT_TRUE(waitUntil([&] {
        texts = screenTexts(readScreenText(
            desktop.windowPicture(desktop.agentWindowNamed(QStringLiteral("Miruon")))));
        return std::any_of(texts.begin(), texts.end(), [](const QString& text) {
            return readsAs(
                text, QStringLiteral("휴대폰 번호나 비밀번호가 맞지않습니다. 다시 시도 해주세요"));
        });
    })) << texts.join(u'|').toStdString();
    EXPECT_EQ(desktop.signInRequests(), 1);

    desktop.session().key(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil(
        [&] { return !desktop.agentWindowNamed(QStringLiteral("Miruon")) && WindowShown(); }));
    m_window = desktop.agentWindowNamed(kTitle);
    desktop.session().mouseMove(QPoint(5, 5));
    const QRect mobileBox(98, 130, 383, 47);
    QStringList shown;
    EXPECT_TRUE(waitUntil([&] {
        shown = screenTexts(readScreenText(
            desktop.windowPicture(m_window).copy(mobileBox.translated(kClientOrigin))));
        return shown.size() == 1 && readsAs(shown[0], kDemoMobile);
    })) << shown.join(u'|').toStdString();
    EXPECT_EQ(desktop.setting("Mobile"), kDemoMobile);
    EXPECT_EQ(DecryptPassword(desktop.setting("Password")), QStringLiteral("wrong"));
}

// Korean through a real input method: ibus with its Hangul engine, as a Korean member types.
TEST_F(LoginWindow, KoreanComposedByAnInputMethodReachesTheRegistryIntact) {
    const std::map<QString, QString> display = {
        {QStringLiteral("DISPLAY"), desktop.session().display()},
        {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), desktop.session().sessionBus()}};
    ChildProcess ibus;
    ASSERT_TRUE(ibus.start({QStringLiteral("ibus-daemon"), QStringLiteral("--replace"),
                            QStringLiteral("--panel=disable"), QStringLiteral("--xim")},
                           display));
    ASSERT_TRUE(waitUntil([&] {
        int exitCode = -1;
        ChildProcess::run(
            {QStringLiteral("ibus"), QStringLiteral("engine"), QStringLiteral("hangul")}, display,
            &exitCode);
        return exitCode == 0;
    })) << "ibus with the Hangul engine";
    desktop.environment().insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("ibus"));

    ASSERT_NO_FATAL_FAILURE(StartAndWaitForWindow());
    ASSERT_NO_FATAL_FAILURE(WaitForFocusInMobileBox());
    desktop.session().key(QStringLiteral("Hangul"));
    // 한글 on a Korean keyboard; Tab ends the composition and moves on.
    desktop.session().type(QStringLiteral("gksrmf"));
    desktop.session().key(QStringLiteral("Tab"));
    EXPECT_TRUE(waitUntil([&] { return desktop.setting("Mobile") == QStringLiteral("한글"); }))
        << desktop.setting("Mobile").toStdString();
}
