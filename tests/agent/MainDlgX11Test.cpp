// The main dialog on a real X server with a window manager: whatever asks it to show, no map
// of its window reaches the server.

#include <gtest/gtest.h>

#include <QWindow>

#include "agent/LoginDlg.h"
#include "agent/MainDlg.h"
#include "tests/common/EventWait.h"
#include "tests/common/IsolatedFolders.h"
#include "tests/common/MapWatch.h"
#include "tests/common/X11Environment.h"
#include "ui/wnd/WndClass.h"

using namespace testenv;

namespace {

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new X11Environment({.windowManager = true}));

}  // namespace

TEST(MainDlgX11, NoWayOfShowingItMapsItsWindow) {
    IsolatedFolders folders;
    Ux::RegisterDialogClass(MainDialogTemplate().className);

    MapWatch watch(x11().display());
    ASSERT_TRUE(watch.ready());
    CMainDlg dialog;
    ASSERT_TRUE(dialog.Create());
    // The window exists at the server from here on, so a map would have something to map.
    const auto window = unsigned(dialog.winId());
    pumpEvents(300);

    const struct {
        const char* what;
        std::function<void()> show;
    } attempts[] = {
        {"ShowWindow(SW_SHOW)", [&] { dialog.ShowWindow(Ux::SW_SHOW); }},
        {"ShowWindow(SW_SHOWNORMAL)", [&] { dialog.ShowWindow(Ux::SW_SHOWNORMAL); }},
        {"ShowWindow(SW_SHOWMAXIMIZED)", [&] { dialog.ShowWindow(Ux::SW_SHOWMAXIMIZED); }},
        {"ShowWindow(SW_SHOWNOACTIVATE)", [&] { dialog.ShowWindow(Ux::SW_SHOWNOACTIVATE); }},
        {"QWidget::show", [&] { dialog.show(); }},
        {"QWidget::showNormal", [&] { dialog.showNormal(); }},
        {"QWidget::setVisible", [&] { static_cast<QWidget&>(dialog).setVisible(true); }},
        {"QWindow::show",
         [&] {
             if (QWindow* window = dialog.windowHandle())
                 window->show();
         }},
        {"sign-in succeeded", [&] { dialog.SendMessage(CMainDlg::WM_SIGNIN_SUCCEEDED); }},
        {"sign-in failed", [&] { dialog.SendMessage(CMainDlg::WM_SIGNIN_FAILED); }},
    };
    for (const auto& attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        attempt.show();
        pumpEvents(300);
        EXPECT_FALSE(watch.wasMapped(window));
    }
    // The watch does see a window of the agent that does show: the login window.
    EXPECT_TRUE(
        waitUntil([&] { return watch.wasMapped(unsigned(dialog.GetLoginDlg()->winId())); }));
    dialog.DestroyWindow();
}
