// The suite on a Wayland desktop of the test's own (sway with Xwayland, a waybar panel that
// hosts StatusNotifierItems), as members run it on GNOME and KDE: the agent natively, where no
// Xwayland is there, and through Xwayland, which it chooses itself where it is; the viewer
// natively. Driven with a pointer of the compositor's, read back from its screenshots and its
// window tree.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <memory>

#include "platform/registry/Registry.h"
#include "tests/common/EventWait.h"
#include "tests/common/ScreenText.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/WaylandSession.h"
#include "tests/devserver/DevServerProcess.h"

namespace {

using testenv::waitUntil;
using testenv::WaylandSession;

const QString kSettingsKey = QStringLiteral("Software\\Orvelle\\Miruon");
const QSize kLoginWindowSize(578, 675);
const QSize kPopupSize(320, 140);
constexpr QRgb kMagenta = 0xFF00FF;

enum class Mode { Native, Xwayland };

std::string ModeName(const testing::TestParamInfo<Mode>& info) {
    return info.param == Mode::Native ? "Native" : "Xwayland";
}

int PixelsOf(const QImage& picture, QRgb colour) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += (picture.pixel(x, y) & 0xFFFFFF) == colour;
    return count;
}

// The blue of the agent's tray icon, which nothing else in the panel has.
QRect BlueArea(const QImage& picture, const QRect& within) {
    QRect found;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qBlue(pixel) > 170 && qRed(pixel) < 110 && qBlue(pixel) - qRed(pixel) > 100)
                found |= QRect(x, y, 1, 1);
        }
    return found;
}

// Where the picture is light (a menu's background) within `area`.
QRect LightArea(const QImage& picture, const QRect& area) {
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qRed(pixel) > 235 && qGreen(pixel) > 235 && qBlue(pixel) > 235)
                found |= QRect(x, y, 1, 1);
        }
    return found;
}

void KeepScreenshot(const QImage& picture, const QString& name) {
    const QByteArray folder = qgetenv("ORVELLE_SCREENSHOTS");
    if (!folder.isEmpty())
        picture.save(QString::fromLocal8Bit(folder) + u'/' + name);
}

class WaylandDesktop : public testing::TestWithParam<Mode> {
protected:
    void Start(bool panel) {
        QString missing;
        if (!WaylandSession::isAvailable(&missing))
            GTEST_SKIP() << missing.toStdString()
                         << " is not installed: no Wayland desktop can start here "
                            "(scripts/setup installs it)";
        m_session = std::make_unique<WaylandSession>(
            WaylandSession::Options{.output = {1280, 768}, .panel = panel});
        ASSERT_TRUE(m_session->isRunning()) << m_session->failure().toStdString();

        const QString logs = testenv::root() + QStringLiteral("/logs");
        QDir().mkpath(logs);
        platform::RegKey key;
        key.create(kSettingsKey, platform::KEY_ALL_ACCESS);
        key.setText(QStringLiteral("LogPath"), logs);
        m_log = logs + QStringLiteral("/App.log");
        ASSERT_TRUE(m_server.start());
    }

    // The agent as a member's desktop starts it: natively where there is no Xwayland, with
    // both displays where there is.
    QProcess& StartAgent() {
        QProcessEnvironment environment =
            m_session->nativeEnvironment(QProcessEnvironment::systemEnvironment());
        if (GetParam() == Mode::Native)
            environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("MIRUON_SERVICE_BASE_URL"),
                           QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()));
        environment.insert(QStringLiteral("BROWSER"), QStringLiteral("true"));
        // In a sanitizer build the agent is checked for leaks by the X11 lane: here Qt's D-Bus
        // tray and its Wayland plugin keep allocations to the end that no program can free
        // (the latter from a plugin unloaded by then, so no suppression can name them).
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(
            QStringLiteral("ASAN_OPTIONS"),
            (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("detect_leaks=0"));
        m_agent = std::make_unique<QProcess>();
        m_agent->setProcessEnvironment(environment);
        m_agent->setProcessChannelMode(QProcess::ForwardedChannels);
        m_agent->start(QStringLiteral(MIRUON_PATH), QStringList());
        EXPECT_TRUE(m_agent->waitForStarted());
        return *m_agent;
    }

    void TearDown() override {
        if (m_agent && m_agent->state() != QProcess::NotRunning) {
            m_agent->kill();
            m_agent->waitForFinished();
        }
    }

    void StoreAccount() {
        platform::RegKey key;
        key.create(kSettingsKey, platform::KEY_ALL_ACCESS);
        key.setText(QStringLiteral("Mobile"), QStringLiteral("01012345678"));
        key.setText(QStringLiteral("Password"), EncryptedDemoPassword());
        key.setDword(QStringLiteral("AutoLogin"), 1);
    }

    static QString EncryptedDemoPassword() {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                       QString::fromLatin1(QByteArray(ORVELLE_PASSWORD_KEY_TEXT).toHex()),
                       QStringLiteral("-iv"),
                       QString::fromLatin1(QByteArray(ORVELLE_PASSWORD_IV_TEXT).toHex()),
                       QStringLiteral("-base64"), QStringLiteral("-A")});
        openssl.write("demo");
        openssl.closeWriteChannel();
        openssl.waitForFinished(10000);
        return QString::fromUtf8(openssl.readAllStandardOutput());
    }

    QString AppLog() const {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The agent's window of this size, as the compositor shows it.
    std::optional<WaylandSession::View> AgentView(const QSize& size) const {
        for (const auto& view : m_session->viewsOf(m_agent->processId()))
            if (view.rect.size() == size && view.visible)
                return view;
        return std::nullopt;
    }

    const char* ExpectedShell() const {
        return GetParam() == Mode::Native ? "xdg_shell" : "xwayland";
    }

    std::unique_ptr<WaylandSession> m_session;
    testenv::DevServerProcess m_server;
    std::unique_ptr<QProcess> m_agent;
    QString m_log;
};

TEST_P(WaylandDesktop, TheLoginWindowIsDraggedByItsCaptionClosedByItsCrossAndShowsNoMagenta) {
    ASSERT_NO_FATAL_FAILURE(Start(false));
    StartAgent();
    std::optional<WaylandSession::View> window;
    ASSERT_TRUE(
        waitUntil([&] { return (window = AgentView(kLoginWindowSize)).has_value(); }, 20000))
        << "the login window";
    EXPECT_EQ(window->shell.toStdString(), ExpectedShell());

    // Painted: the frame's corners show what lies behind them or the background, no magenta.
    QImage screen;
    EXPECT_TRUE(waitUntil([&] {
        screen = m_session->screenshot();
        const QImage inside = screen.copy(window->rect);
        return PixelsOf(inside, 0x3B3B3B) + PixelsOf(inside, 0x000000) <
               inside.width() * inside.height() / 2;
    })) << "painted";
    KeepScreenshot(screen, GetParam() == Mode::Native ? QStringLiteral("wayland-login.png")
                                                      : QStringLiteral("xwayland-login.png"));
    const QImage inside = screen.copy(window->rect);
    EXPECT_EQ(PixelsOf(inside, kMagenta), 0);
    for (const QRect corner : {QRect(0, 0, 12, 12), QRect(inside.width() - 12, 0, 12, 12),
                               QRect(0, inside.height() - 12, 12, 12),
                               QRect(inside.width() - 12, inside.height() - 12, 12, 12)})
        EXPECT_EQ(PixelsOf(inside.copy(corner), kMagenta), 0) << corner.x() << "," << corner.y();

    // Dragged by the caption, twice: the window follows the pointer each time.
    for (const QPoint by : {QPoint(-240, 40), QPoint(120, -30)}) {
        const QRect before = window->rect;
        const QPoint grip = before.topLeft() + QPoint(200, 18);
        ASSERT_TRUE(m_session->drag(grip, grip + by));
        EXPECT_TRUE(waitUntil([&] {
            window = AgentView(kLoginWindowSize);
            return window && window->rect.topLeft() == before.topLeft() + by;
        })) << "moved by "
            << by.x() << "," << by.y() << " to " << (window ? window->rect.x() : -1) << ","
            << (window ? window->rect.y() : -1);
        ASSERT_TRUE(window);
    }
    screen = m_session->screenshot();
    KeepScreenshot(screen, GetParam() == Mode::Native ? QStringLiteral("wayland-login-moved.png")
                                                      : QStringLiteral("xwayland-login-moved.png"));

    // Its cross hides it; the agent stays.
    ASSERT_TRUE(m_session->click(window->rect.topLeft() + QPoint(578 - 23, 18)));
    EXPECT_TRUE(waitUntil([&] { return !AgentView(kLoginWindowSize); })) << "closed";
    EXPECT_EQ(m_agent->state(), QProcess::Running);
}

TEST_P(WaylandDesktop, APopupComesUpAtTheBottomRightWithoutTakingTheFocus) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    // A client with the focus, as the member's editor would have it.
    QProcess focused;
    focused.setProcessEnvironment(
        m_session->x11Environment(QProcessEnvironment::systemEnvironment()));
    focused.start(QStringLiteral("xmessage"),
                  {QStringLiteral("-geometry"), QStringLiteral("300x100+100+100"),
                   QStringLiteral("The member works here")});
    ASSERT_TRUE(waitUntil([&] {
        return m_session->focus(focused.processId()) &&
               m_session->focusedView().pid == focused.processId();
    })) << "the member's window has the focus";

    if (GetParam() == Mode::Xwayland) {
        // The work area above the panel, as GNOME's and KDE's window managers publish it to X
        // clients; sway publishes none, so without it the popup would stand in the output's
        // corner, its lowest rows under a bottom panel.
        const QRect work = m_session->workArea();
        int published = -1;
        m_session->runClient(
            {QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("-f"),
             QStringLiteral("_NET_WORKAREA"), QStringLiteral("32c"), QStringLiteral("-set"),
             QStringLiteral("_NET_WORKAREA"),
             QStringLiteral("%1, %2, %3, %4")
                 .arg(work.x())
                 .arg(work.y())
                 .arg(work.width())
                 .arg(work.height())},
            &published);
        ASSERT_EQ(published, 0);
    }
    StoreAccount();
    StartAgent();
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto answer = m_server.client()->Get("/__devserver/held-polls");
            return answer && answer->status == 200 && answer->body.find(":1") != std::string::npos;
        },
        20000))
        << AppLog().toStdString();
    const QJsonObject queued{{"mobile", "01012345678"},
                             {"title", QStringLiteral("새 견적 요청")},
                             {"message", QStringLiteral("도면 한 장이 도착했습니다")},
                             {"link", "https://www.orvelle.com/quote/7"}};
    const auto answer = m_server.client()->Post(
        "/__devserver/messages", QJsonDocument(queued).toJson().toStdString(), "application/json");
    ASSERT_TRUE(answer && answer->status == 201);

    // Natively the compositor places it; through Xwayland the agent does, at the bottom right
    // of the output above the panel, as an X window sway leaves unmanaged and so out of its tree.
    QRect popup;
    if (GetParam() == Mode::Native) {
        std::optional<WaylandSession::View> view;
        ASSERT_TRUE(waitUntil([&] { return (view = AgentView(kPopupSize)).has_value(); }, 10000))
            << "the popup";
        EXPECT_EQ(view->shell.toStdString(), "xdg_shell");
        popup = view->rect;
    } else {
        const QRect work = m_session->workArea();
        popup = QRect(
            work.bottomRight() - QPoint(kPopupSize.width(), kPopupSize.height()) + QPoint(1, 1),
            kPopupSize);
    }
    // Shown with its blue caption strip, and for the rest of its time the member's window keeps
    // the focus.
    QImage screen;
    EXPECT_TRUE(waitUntil(
        [&] {
            screen = m_session->screenshot();
            return BlueArea(screen, popup.adjusted(0, 0, 0, 30 - popup.height())).width() > 200;
        },
        10000))
        << "the popup painted at " << popup.x() << "," << popup.y();
    KeepScreenshot(screen, GetParam() == Mode::Native ? QStringLiteral("wayland-popup.png")
                                                      : QStringLiteral("xwayland-popup.png"));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(m_session->focusedView().pid, focused.processId())
            << "after " << i * 100 << " ms";
        QThread::msleep(100);
    }
    focused.kill();
    focused.waitForFinished();
}

TEST_P(WaylandDesktop, TheTrayMenuOpensFromThePanelAtTheIconWithItsFourItems) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    StartAgent();
    const QRect panel(0, m_session->workArea().bottom() + 1, m_session->outputSize().width(),
                      m_session->outputSize().height() - m_session->workArea().height());
    QRect icon;
    ASSERT_TRUE(waitUntil(
        [&] { return !(icon = BlueArea(m_session->screenshot(), panel)).isEmpty(); }, 20000))
        << "the icon in the panel";
    // The login window of a first start is not in the way.
    waitUntil([&] { return AgentView(kLoginWindowSize).has_value(); }, 10000);
    if (const auto window = AgentView(kLoginWindowSize))
        m_session->click(window->rect.topLeft() + QPoint(578 - 23, 18));
    ASSERT_TRUE(waitUntil([&] { return !AgentView(kLoginWindowSize); }));

    // The pointer waits in the panel, so that only the menu changes above it.
    m_session->mouseMove(QPoint(icon.left() - 60, icon.center().y()));
    QThread::msleep(300);
    const QImage before = m_session->screenshot();
    ASSERT_TRUE(m_session->click(icon.center(), 3));
    QRect menu;
    QImage after;
    ASSERT_TRUE(waitUntil(
        [&] {
            after = m_session->screenshot();
            // The light menu among what changed, not the pointer or the icon's hover look.
            const QRect changed = LightArea(after, testenv::changedArea(before, after));
            const bool settled = !changed.isEmpty() && changed == menu && changed.height() > 40;
            menu = changed;
            return settled;
        },
        10000))
        << "a menu opened";
    KeepScreenshot(after, GetParam() == Mode::Native ? QStringLiteral("wayland-tray-menu.png")
                                                     : QStringLiteral("xwayland-tray-menu.png"));
    // Drawn by the panel at the icon: down to the panel, over the icon's column.
    EXPECT_GE(menu.bottom(), panel.top() - 8);
    EXPECT_LE(menu.left(), icon.right());
    EXPECT_GE(menu.right(), icon.left() - 16);

    // Inside its rounded corners, the menu's own background alone.
    const QRect items = menu.adjusted(4, 4, -4, -4);
    const std::vector<testenv::ScreenTextLine> lines = testenv::readScreenText(after.copy(items));
    const QStringList texts = testenv::screenTexts(lines);
    const QStringList expected{QStringLiteral("로그인"), QStringLiteral("미르온 웹사이트 열기"),
                               QStringLiteral("미르캐드 실행"), QStringLiteral("끝내기")};
    ASSERT_EQ(texts.size(), expected.size())
        << texts.join(u'|').toStdString() << " in " << menu.width() << "x" << menu.height() << "+"
        << menu.x() << "+" << menu.y();
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(testenv::readsAs(texts[i], expected[i])) << texts[i].toStdString();

    // Its last item ends the agent.
    ASSERT_TRUE(m_session->click(items.topLeft() + lines.back().box.center()));
    EXPECT_TRUE(m_agent->waitForFinished(10000)) << "끝내기 ends the agent";
    EXPECT_EQ(m_agent->exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, WaylandDesktop, testing::Values(Mode::Native, Mode::Xwayland),
                         ModeName);

// The viewer runs natively on Wayland, maximised into the work area with its status bar on the
// screen.
TEST(WaylandViewer, FillsTheWorkAreaOfA1280By768OutputWithItsStatusBarOnScreen) {
    QString missing;
    if (!WaylandSession::isAvailable(&missing))
        GTEST_SKIP() << missing.toStdString()
                     << " is not installed: no Wayland desktop can start here";
    WaylandSession session({.output = {1280, 768}, .panel = true});
    ASSERT_TRUE(session.isRunning()) << session.failure().toStdString();
    QProcess viewer;
    viewer.setProcessEnvironment(
        session.nativeEnvironment(QProcessEnvironment::systemEnvironment()));
    viewer.setProcessChannelMode(QProcess::ForwardedChannels);
    viewer.start(QStringLiteral(MRCAD_PATH), QStringList());
    ASSERT_TRUE(viewer.waitForStarted());
    std::optional<WaylandSession::View> window;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& view : session.viewsOf(viewer.processId()))
                if (view.name == QStringLiteral("미르캐드"))
                    window = view;
            return window && window->rect == session.workArea();
        },
        20000))
        << "the viewer's window in the work area";
    EXPECT_EQ(window->shell.toStdString(), "xdg_shell");
    // Its status bar, with the cursor's coordinates, in the work area's last rows: the window
    // was drawn at the size it was given, not taller.
    const QRect statusBar(0, session.workArea().bottom() - 21, 300, 22);
    QImage screen;
    QString status;
    EXPECT_TRUE(waitUntil(
        [&] {
            screen = session.screenshot();
            status =
                testenv::screenTexts(testenv::readScreenText(screen.copy(statusBar))).join(u' ');
            return status.contains(QStringLiteral("0.0000"));
        },
        20000))
        << "the status bar reads " << status.toStdString();
    KeepScreenshot(screen, QStringLiteral("wayland-viewer.png"));
    // Still running: no compositor ended it for a size it may not have.
    EXPECT_EQ(viewer.state(), QProcess::Running);
    viewer.kill();
    viewer.waitForFinished();
}

}  // namespace
