// The X11 test harness itself: what it starts, that input and screenshots reach the display,
// and that nothing it started outlives it.

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>

#include "tests/common/X11Session.h"

namespace {

using testenv::X11Session;

bool Alive(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

TEST(X11Session, RunsServerWindowManagerAndTrayHostAndEndsThemAll) {
    std::vector<pid_t> started;
    {
        X11Session session({.windowManager = true, .trayHost = true, .screen = QSize(800, 600)});
        ASSERT_TRUE(session.isRunning());
        started = session.processIds();
        EXPECT_EQ(started.size(), 4u);
        EXPECT_TRUE(session.sessionBus().startsWith(QStringLiteral("unix:")));
        EXPECT_TRUE(session.trayHostRunning());
        // openbox announces itself as the EWMH window manager.
        EXPECT_TRUE(
            session.run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"));

        const QImage screen = session.screenshot();
        EXPECT_EQ(screen.size(), QSize(800, 600));

        ASSERT_TRUE(session.mouseMove(QPoint(123, 45)));
        // Again where it is already.
        ASSERT_TRUE(session.mouseMove(QPoint(123, 45)));
        EXPECT_TRUE(session.run({"xdotool", "getmouselocation"}).startsWith("x:123 y:45 "));

        session.stopTrayHost();
        EXPECT_FALSE(session.trayHostRunning());
        ASSERT_TRUE(session.startTrayHost());
        EXPECT_TRUE(session.trayHostRunning());
        for (pid_t pid : session.processIds())
            if (std::find(started.begin(), started.end(), pid) == started.end())
                started.push_back(pid);
    }
    for (pid_t pid : started)
        EXPECT_FALSE(Alive(pid)) << pid;
}

TEST(X11Session, TwoSessionsHaveDisplaysOfTheirOwn) {
    X11Session one({.windowManager = false});
    X11Session two({.windowManager = false});
    ASSERT_TRUE(one.isRunning());
    ASSERT_TRUE(two.isRunning());
    EXPECT_NE(one.display(), two.display());
    EXPECT_EQ(one.screenshot().size(), QSize(1280, 1024));
}

}  // namespace
