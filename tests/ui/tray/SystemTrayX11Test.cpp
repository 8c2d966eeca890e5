// The tray icon in a real tray host (trayer, an XEmbed tray) under a real window manager, driven
// by real pointer events and seen through screenshots.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QPainter>

#include "tests/common/X11Environment.h"
#include "tests/ui/tray/TrayOwner.h"
#include "ui/tray/MsgRelayWnd.h"
#include "ui/tray/SystemTray.h"

namespace {

using namespace Ux;
using testenv::pumpEvents;
using testenv::waitUntil;
using testenv::x11;

constexpr QRgb kIconColour = qRgb(0x13, 0xC2, 0xA0);

QIcon TestIcon() {
    QPixmap picture(32, 32);
    picture.fill(QColor::fromRgb(kIconColour));
    return QIcon(picture);
}

// trayer's window on the screen.
QRect TrayHostGeometry() {
    QRect largest;
    const QStringList windows =
        QString::fromUtf8(x11().run({"xdotool", "search", "--class", "trayer"}))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& window : windows) {
        const QRect geometry = x11().windowGeometry(window.toULong());
        if (geometry.width() * geometry.height() > largest.width() * largest.height())
            largest = geometry;
    }
    return largest;
}

// How many separate icons of the test's colour the tray host shows.
int IconsInTrayHost() {
    const QRect host = TrayHostGeometry();
    if (host.isEmpty())
        return 0;
    const QImage screen = x11().screenshot();
    int icons = 0;
    bool inIcon = false;
    for (int x = host.left(); x <= host.right(); ++x) {
        bool column = false;
        for (int y = host.top(); y <= host.bottom() && !column; ++y)
            column = screen.pixel(x, y) == kIconColour;
        icons += column && !inIcon;
        inIcon = column;
    }
    return icons;
}

void Save(const QImage& image, const QString& name) {
    const QByteArray folder = qgetenv("ORVELLE_SCREENSHOTS");
    if (!folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
}

class SystemTrayX11Test : public testing::Test {
protected:
    void TearDown() override {
        CMsgRelayWnd::EnableRelay(false);
        if (!x11().trayHostRunning())
            x11().startTrayHost();
    }

    // The owner as the agent sets it up: the relay passes "TaskbarCreated" on to it.
    static void Relay(TrayOwner& owner) {
        ASSERT_TRUE(CMsgRelayWnd::HideFromTaskbar(&owner));
        CMsgRelayWnd::SetRelayTarget(&owner);
        CMsgRelayWnd::AddRelayMessage(TaskbarCreatedMessage());
        CMsgRelayWnd::EnableRelay(true);
    }
};

TEST_F(SystemTrayX11Test, IconShowsInTheTrayHostAndItsClicksReachTheOwner) {
    CSystemTray tray;
    TrayOwner owner;
    ASSERT_TRUE(tray.AddTrayIcon(TestIcon(), QStringLiteral("미르온")));
    tray.SetNotifyTarget(&owner);
    EXPECT_FALSE(tray.IsHidden());
    EXPECT_FALSE(tray.IsRemoved());
    EXPECT_FALSE(tray.IsAddPending());
    ASSERT_TRUE(waitUntil([] { return IconsInTrayHost() == 1; }));
    const QRect icon = tray.GetIconRect();
    ASSERT_FALSE(icon.isEmpty());
    EXPECT_TRUE(TrayHostGeometry().contains(icon));
    Save(x11().screenshot().copy(TrayHostGeometry()), QStringLiteral("tray-icon.png"));

    // The add asked for a balloon, with an empty text: none shows.
    EXPECT_TRUE(tray.GetSavedFlags() & NIF_INFO);
    pumpEvents(300);
    for (const QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible() &&
                     qstrcmp(window->metaObject()->className(), "QBalloonTip") == 0);

    ASSERT_TRUE(x11().click(icon.center(), 3));
    ASSERT_TRUE(waitUntil([&] { return !owner.Notifications().empty(); }));
    pumpEvents(200);
    EXPECT_EQ(owner.Notifications(), std::vector<LPARAM>{WM_RBUTTONUP});
    EXPECT_EQ(owner.received.front().wParam, 0u);  // the icon's id

    owner.received.clear();
    ASSERT_TRUE(x11().click(icon.center(), 1));
    ASSERT_TRUE(waitUntil([&] { return !owner.Notifications().empty(); }));
    pumpEvents(200);
    EXPECT_EQ(owner.Notifications(), std::vector<LPARAM>{WM_LBUTTONUP});

    // Two clicks in a row, well after the last one: the second press is the double click, and
    // its release follows.
    pumpEvents(QApplication::doubleClickInterval() + 100);
    owner.received.clear();
    ASSERT_TRUE(x11().run({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return owner.Notifications().size() >= 3; }));
    pumpEvents(200);
    EXPECT_EQ(owner.Notifications(),
              (std::vector<LPARAM>{WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));

    // Deleted, the icon leaves the tray.
    EXPECT_TRUE(tray.DeleteTrayIcon());
    EXPECT_TRUE(tray.IsRemoved());
    EXPECT_TRUE(waitUntil([] { return IconsInTrayHost() == 0; }));
}

TEST_F(SystemTrayX11Test, ARestartedTrayHostShowsTheIconAgainExactlyOnce) {
    CSystemTray tray;
    TrayOwner owner(&tray);
    Relay(owner);
    ASSERT_TRUE(tray.AddTrayIcon(TestIcon(), QStringLiteral("미르온")));
    tray.SetNotifyTarget(&owner);
    ASSERT_TRUE(waitUntil([] { return IconsInTrayHost() == 1; }));

    x11().stopTrayHost();
    ASSERT_TRUE(x11().startTrayHost());
    ASSERT_TRUE(waitUntil([] { return IconsInTrayHost() >= 1; }));
    // Qt re-docks by itself, the tray window adds it again and the owner deletes and adds it:
    // one icon stays.
    pumpEvents(1500);
    EXPECT_EQ(IconsInTrayHost(), 1);
    Save(x11().screenshot().copy(TrayHostGeometry()), QStringLiteral("tray-icon-restarted.png"));
    EXPECT_EQ(owner.Count(TaskbarCreatedMessage()), 1);
    EXPECT_FALSE(tray.IsHidden());
    EXPECT_FALSE(tray.IsRemoved());

    // And it still answers clicks.
    ASSERT_TRUE(x11().click(tray.GetIconRect().center(), 3));
    EXPECT_TRUE(waitUntil([&] {
        const auto mouse = owner.Notifications();
        return std::find(mouse.begin(), mouse.end(), WM_RBUTTONUP) != mouse.end();
    }));
}

TEST_F(SystemTrayX11Test, AStatusNotifierWatcherOnTheBusIsANewTrayHostToo) {
    CSystemTray tray;
    TrayOwner owner(&tray);
    Relay(owner);
    ASSERT_TRUE(tray.AddTrayIcon(TestIcon(), QStringLiteral("미르온")));
    ASSERT_TRUE(waitUntil([] { return IconsInTrayHost() == 1; }));

    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    EXPECT_TRUE(waitUntil([&] { return owner.Count(TaskbarCreatedMessage()) == 1; }));
    bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    pumpEvents(1000);
    EXPECT_EQ(IconsInTrayHost(), 1);
    EXPECT_FALSE(tray.IsRemoved());
}

TEST_F(SystemTrayX11Test, AnIconAddedWithoutTrayHostComesWithTheNextOne) {
    x11().stopTrayHost();
    CSystemTray tray;
    TrayOwner owner(&tray);
    Relay(owner);
    EXPECT_FALSE(tray.AddTrayIcon(TestIcon(), QStringLiteral("미르온")));
    EXPECT_TRUE(tray.IsHidden());
    EXPECT_TRUE(tray.IsRemoved());
    EXPECT_TRUE(tray.IsAddPending());

    ASSERT_TRUE(x11().startTrayHost());
    ASSERT_TRUE(waitUntil([] { return IconsInTrayHost() == 1; }));
    pumpEvents(1000);
    EXPECT_EQ(IconsInTrayHost(), 1);
    EXPECT_FALSE(tray.IsHidden());
    EXPECT_FALSE(tray.IsRemoved());
}

TEST_F(SystemTrayX11Test, ALongTooltipShowsCutTo127Characters) {
    QString tip;
    for (int i = 0; i < 200; ++i)
        tip += QChar(u'0' + i % 10);
    CSystemTray tray;
    ASSERT_TRUE(tray.AddTrayIcon(TestIcon(), tip));
    EXPECT_EQ(tray.GetNotifyIconData().szTip, tip.left(127));
    ASSERT_TRUE(waitUntil([] { return IconsInTrayHost() == 1; }));

    const QRect icon = tray.GetIconRect();
    ASSERT_TRUE(x11().mouseMove(icon.center() + QPoint(-1, 0)));
    ASSERT_TRUE(x11().mouseMove(icon.center()));
    const QLabel* shown = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qstrcmp(window->metaObject()->className(), "QTipLabel") == 0 && window->isVisible())
                shown = qobject_cast<QLabel*>(window);
        return shown != nullptr;
    }));
    EXPECT_EQ(shown->text(), tip.left(127));
    pumpEvents(200);
    Save(x11().screenshot(), QStringLiteral("tray-tooltip.png"));
    x11().mouseMove(QPoint(10, 10));
}

}  // namespace
