// ForceForeground against a real window manager on an X server of the test's own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>

#include "tests/common/EventWait.h"
#include "tests/common/X11Session.h"
#include "tests/platform/PeerProcess.h"
#include "viewer/ForceForeground.h"

namespace {

testenv::X11Session* session = nullptr;

class X11Application : public testing::Environment {
public:
    void SetUp() override {
        m_session = std::make_unique<testenv::X11Session>();
        ASSERT_TRUE(m_session->isRunning());
        session = m_session.get();
        const QProcessEnvironment environment =
            m_session->environmentFor(QProcessEnvironment::systemEnvironment());
        for (const QString& name : {QStringLiteral("DISPLAY"), QStringLiteral("QT_QPA_PLATFORM"),
                                    QStringLiteral("DBUS_SESSION_BUS_ADDRESS")})
            qputenv(name.toLatin1().constData(), environment.value(name).toUtf8());
        static int argc = 1;
        static char name[] = "viewer_x11_tests";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        m_application.reset();
        session = nullptr;
        m_session.reset();
    }

private:
    std::unique_ptr<testenv::X11Session> m_session;
    std::unique_ptr<QApplication> m_application;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new X11Application);

// A window that the window manager manages and has made active.
std::unique_ptr<QWidget> activeWindow(const QString& title) {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(title);
    window->resize(400, 300);
    window->show();
    testenv::waitUntil([&] { return session->activeWindow() == quint32(window->winId()); });
    return window;
}

bool isHidden(const QWidget& window) {
    return session->windowState(quint32(window.winId()))
        .contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
}

}  // namespace

TEST(ForceForeground, BringsAWindowBehindAnotherToTheFront) {
    const auto behind = activeWindow(QStringLiteral("behind"));
    const auto front = activeWindow(QStringLiteral("front"));
    ASSERT_EQ(session->activeWindow(), quint32(front->winId()));
    EXPECT_FALSE(IsForegroundWindow(behind.get()));

    EXPECT_TRUE(ForceForeground(behind.get()));
    EXPECT_EQ(session->activeWindow(), quint32(behind->winId()));
    EXPECT_TRUE(IsForegroundWindow(behind.get()));
    EXPECT_FALSE(IsForegroundWindow(front.get()));
    EXPECT_TRUE(ForceForeground(behind.get())) << "already in front";
}

TEST(ForceForeground, RestoresAMinimisedWindow) {
    const auto window = activeWindow(QStringLiteral("minimised"));
    const auto other = activeWindow(QStringLiteral("other"));
    window->showMinimized();
    ASSERT_TRUE(testenv::waitUntil([&] { return isHidden(*window); }));

    EXPECT_TRUE(ForceForeground(window.get()));
    EXPECT_EQ(session->activeWindow(), quint32(window->winId()));
    EXPECT_FALSE(isHidden(*window));
    EXPECT_TRUE(testenv::waitUntil([&] { return !window->isMinimized(); }));
}
