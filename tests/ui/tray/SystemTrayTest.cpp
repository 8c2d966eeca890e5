// The tray icon's switches and its window's messages where no tray host takes the icon: the
// offscreen platform has none, as a desktop before its panel has started.

#include <gtest/gtest.h>

#include <QPixmap>

#include "tests/common/EventWait.h"
#include "tests/ui/tray/TrayOwner.h"
#include "ui/tray/MsgRelayWnd.h"
#include "ui/tray/SystemTray.h"
#include "ui/wnd/MainWnd.h"

namespace {

using namespace Ux;
using testenv::pumpEvents;

QIcon TestIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::darkCyan);
    return QIcon(picture);
}

TEST(SystemTray, AFailedFirstAddIsRecordedAndOnlyReAddTriesAgain) {
    CSystemTray tray;
    EXPECT_TRUE(tray.IsHidden());
    EXPECT_TRUE(tray.IsRemoved());
    EXPECT_FALSE(tray.IsWindow());

    EXPECT_FALSE(tray.AddTrayIcon(TestIcon(), QStringLiteral("미르온")));
    EXPECT_TRUE(tray.IsEnabled());
    EXPECT_TRUE(tray.IsWindow());
    EXPECT_TRUE(tray.IsHidden());
    EXPECT_TRUE(tray.IsRemoved());
    EXPECT_TRUE(tray.IsAddPending());
    const NOTIFYICONDATA& record = tray.GetNotifyIconData();
    EXPECT_EQ(record.cbSize, 956u);
    EXPECT_EQ(record.hWnd, &tray);
    EXPECT_EQ(record.uCallbackMessage, 32868u);
    EXPECT_EQ(record.szTip, QStringLiteral("미르온"));
    // The balloon fields are set, with no text: no balloon at this add or any later one.
    ASSERT_TRUE(tray.IsBalloonCapable());
    EXPECT_EQ(tray.GetSavedFlags(), NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO);
    EXPECT_TRUE(record.szInfo.isEmpty());
    EXPECT_EQ(record.uTimeout, 20000u);
    EXPECT_EQ(record.dwInfoFlags, NIIF_INFO);

    // The tray window's own handlers re-add only an icon that is not hidden.
    tray.SendMessage(TaskbarCreatedMessage());
    EXPECT_TRUE(tray.IsHidden());
    EXPECT_TRUE(tray.IsAddPending());

    EXPECT_FALSE(tray.ReAddTrayIcon());
    EXPECT_TRUE(tray.IsAddPending());
    EXPECT_EQ(tray.GetNotifyIconData().uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    // Nothing to delete: done at once, and nothing is pending any more.
    EXPECT_TRUE(tray.DeleteTrayIcon());
    EXPECT_FALSE(tray.IsAddPending());
}

TEST(SystemTray, OnlyAWorkAreaChangeTouchesTheIcon) {
    CSystemTray tray;
    tray.AddTrayIcon(TestIcon(), QStringLiteral("미르온"));
    ASSERT_TRUE(tray.IsAddPending());
    for (WPARAM other : {WPARAM{0}, WPARAM{46}, WPARAM{48}}) {
        tray.SendMessage(WM_SETTINGCHANGE, other, 0);
        EXPECT_TRUE(tray.IsAddPending()) << other;
    }
    // The work area: pending becomes the opposite of hidden, and a hidden icon is not added.
    tray.SendMessage(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_FALSE(tray.IsAddPending());
    EXPECT_TRUE(tray.IsHidden());
}

TEST(SystemTray, LongTooltipsAreCutTo127Characters) {
    const QString longTip(200, QLatin1Char('x'));
    EXPECT_EQ(NotifyIconTip(longTip), QString(127, QLatin1Char('x')));
    EXPECT_EQ(NotifyIconTip(QString(127, QLatin1Char('y'))), QString(127, QLatin1Char('y')));
    // A character outside the basic plane is never cut in half.
    const QString emoji = QString(126, QLatin1Char('z')) + QString::fromUtf8("😀") + "zz";
    EXPECT_EQ(NotifyIconTip(emoji), QString(126, QLatin1Char('z')));

    CSystemTray tray;
    tray.AddTrayIcon(TestIcon(), longTip);
    EXPECT_EQ(tray.GetNotifyIconData().szTip.size(), 127);
}

TEST(SystemTray, NotificationsGoToTheTargetElseToTheMainWindow) {
    CSystemTray tray;
    tray.AddTrayIcon(TestIcon(), QStringLiteral("미르온"));
    TrayOwner target;
    TrayOwner mainWindow;

    // Neither: dropped.
    tray.SendMessage(CSystemTray::WM_TRAY_NOTIFY, 0, WM_RBUTTONUP);
    AfxSetMainWnd(&mainWindow);
    tray.SendMessage(CSystemTray::WM_TRAY_NOTIFY, 0, WM_LBUTTONUP);
    tray.SetNotifyTarget(&target);
    tray.SendMessage(CSystemTray::WM_TRAY_NOTIFY, 0, WM_LBUTTONDBLCLK);
    // Posted: they arrive later.
    EXPECT_TRUE(target.received.empty());
    pumpEvents(50);
    EXPECT_EQ(mainWindow.Notifications(), std::vector<LPARAM>{WM_LBUTTONUP});
    EXPECT_EQ(target.Notifications(), std::vector<LPARAM>{WM_LBUTTONDBLCLK});
    AfxSetMainWnd(nullptr);
}

}  // namespace
