// The skinned frame's geometry, hit tests, painting and states, from the example skin.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "tests/common/EventWait.h"
#include "tests/ui/frame/ExampleSkin.h"
#include "tests/ui/wnd/MessageLog.h"
#include "ui/frame/SkinWnd.h"
#include "ui/wnd/WindowSystem.h"

namespace {

using namespace Ux;
using testenv::waitUntil;

class SkinWndTest : public testing::Test {
protected:
    void SetUp() override {
        example::RegisterTestClasses();
        m_folder.writePicture(QStringLiteral("Frame.png"), example::FramePicture());
    }

    std::unique_ptr<CDialogEx> Open(bool sizable, const QByteArray& xml = example::SkinXml()) {
        m_folder.writeSkin(xml);
        auto dialog = std::make_unique<CDialogEx>(example::Template(sizable));
        EXPECT_TRUE(dialog->Create());
        dialog->move(100, 50);
        dialog->ShowWindow(SW_SHOW);
        EXPECT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
        return dialog;
    }

    // Hit test at window coordinates x, y.
    static int Hit(CDialogEx& dialog, int x, int y) {
        RECT window;
        dialog.GetWindowRect(&window);
        return static_cast<int>(
            dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + x, window.top + y)));
    }
    static COLORREF At(CDialogEx& dialog, int x, int y) {
        return FromQRgb(dialog.grab().toImage().pixel(x, y));
    }
    // A left-button event on the frame, as Qt delivers it.
    static void Mouse(CDialogEx& dialog, QEvent::Type type, int x, int y,
                      Qt::MouseButtons buttons) {
        const QPointF local(x, y);
        QMouseEvent event(type, local, dialog.mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &event);
    }

    // The same at a place on the screen, wherever the window is by then.
    static void MouseAt(CDialogEx& dialog, QEvent::Type type, QPoint global,
                        Qt::MouseButtons buttons) {
        const QPointF local = dialog.mapFromGlobal(QPointF(global));
        QMouseEvent event(type, local, QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &event);
    }

    // The same with the pointer's screen position as the window system gives it: Wayland's is
    // where the pointer is on the surface, not on the screen; weston's Xwayland left the window
    // where it was before a move.
    static void MouseReported(CDialogEx& dialog, QEvent::Type type, QPoint local,
                              QPoint reportedGlobal, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(local), QPointF(reportedGlobal),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &event);
    }

    SkinFolder m_folder;
    TestSkinManager m_manager{m_folder};
};

// What a Wayland compositor lets a client do: neither shape, place nor fade its windows.
class SkinWndOnWaylandTest : public SkinWndTest {
protected:
    void SetUp() override {
        SkinWndTest::SetUp();
        OverrideWindowSystem(WindowSystemAbilities{false, false, false});
    }
    void TearDown() override { OverrideWindowSystem(std::nullopt); }
};

TEST_F(SkinWndTest, ExampleSkinInsetsTheClientAreaAndTakesItsSize) {
    auto dialog = Open(false);
    EXPECT_EQ(dialog->geometry().size(), QSize(400, 300));
    // 3 left and right, 30 at the top (the corners' height), 4 at the bottom.
    EXPECT_EQ(dialog->GetClientWidget()->geometry(), QRect(3, 30, 394, 266));
    EXPECT_EQ(dialog->windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    EXPECT_EQ(dialog->GetStyle() & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME), 0u);

    // The pieces where the table puts them; the caption strip is 28 high.
    const QImage picture = dialog->grab().toImage();
    const struct {
        QPoint at;
        COLORREF colour;
    } pixels[] = {{{5, 5}, example::kTopLeft},       {{200, 27}, example::kTop},
                  {{395, 29}, example::kTopRight},   {{1, 150}, example::kLeft},
                  {{398, 150}, example::kRight},     {{200, 297}, example::kBottom},
                  {{200, 150}, example::kBackground}};
    for (const auto& pixel : pixels)
        EXPECT_EQ(FromQRgb(picture.pixel(pixel.at)), pixel.colour)
            << pixel.at.x() << "," << pixel.at.y();
    // The magenta corner pixel is outside the window's shape.
    EXPECT_FALSE(dialog->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dialog->mask().contains(QPoint(1, 0)));
}

TEST_F(SkinWndTest, HitTestsInThePartsOrder) {
    // The sizable window is held at its 950 × 720 minimum; places from the right and bottom
    // edges are negative.
    auto sizable = Open(true);
    auto fixed = Open(false);
    const struct {
        QPoint at;
        int sizableCode;
        int fixedCode;
    } cases[] = {
        // "Close" 64 × 16 at PosX −40, PosY 6: on a 400-pixel window 360 … 375, 6 … 21.
        {{-40, 6}, HTCLOSE, HTCLOSE},
        {{-25, 21}, HTCLOSE, HTCLOSE},
        {{-24, 10}, HTCAPTION, HTCAPTION},
        {{-41, 10}, HTCAPTION, HTCAPTION},
        {{-35, 22}, HTCAPTION, HTCAPTION},
        // Grips: 3 wide (the "Left" width, below the 4 of the sizing frame), 4 high.
        {{200, 1}, HTTOP, HTCAPTION},
        {{0, 150}, HTLEFT, HTCLIENT},
        {{2, 150}, HTLEFT, HTCLIENT},
        {{3, 150}, HTCLIENT, HTCLIENT},
        {{-3, 150}, HTRIGHT, HTCLIENT},
        {{200, -4}, HTBOTTOM, HTCLIENT},
        {{-1, 0}, HTTOPRIGHT, HTCAPTION},
        {{0, 0}, HTTOPLEFT, HTCAPTION},
        {{0, -1}, HTBOTTOMLEFT, HTCLIENT},
        {{-1, -1}, HTBOTTOMRIGHT, HTCLIENT},
        {{200, 27}, HTCAPTION, HTCAPTION},
        {{200, 28}, HTCLIENT, HTCLIENT},
    };
    const auto hit = [](CDialogEx& dialog, QPoint at) {
        const QSize size = dialog.geometry().size();
        return Hit(dialog, at.x() < 0 ? size.width() + at.x() : at.x(),
                   at.y() < 0 ? size.height() + at.y() : at.y());
    };
    for (const auto& test : cases) {
        EXPECT_EQ(hit(*sizable, test.at), test.sizableCode) << test.at.x() << "," << test.at.y();
        EXPECT_EQ(hit(*fixed, test.at), test.fixedCode) << test.at.x() << "," << test.at.y();
    }
}

TEST_F(SkinWndTest, GripIsTheLeftEdgeUpToTheSizingFrame) {
    const struct {
        int leftWidth;
        int lastGripColumn;
    } cases[] = {{3, 2}, {8, 3}};
    for (const auto& test : cases) {
        auto dialog = Open(true, example::SkinXml(example::Parts(test.leftWidth)));
        EXPECT_EQ(Hit(*dialog, test.lastGripColumn, 150), HTLEFT) << test.leftWidth;
        EXPECT_EQ(Hit(*dialog, test.lastGripColumn + 1, 150), HTCLIENT) << test.leftWidth;
    }
}

TEST_F(SkinWndTest, HoveredCloseButtonDrawsItsSecondCell) {
    auto dialog = Open(false);
    CSkinWnd* frame = m_manager.GetFrame(dialog.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(At(*dialog, 367, 13), example::kCells[CSkinWnd::STATE_NORMAL]);
    EXPECT_EQ(Hit(*dialog, 367, 13), HTCLOSE);
    EXPECT_EQ(frame->GetButtonState(CSkinWnd::BUTTON_CLOSE), CSkinWnd::STATE_HOVER);
    for (const QPoint corner : {QPoint(360, 6), QPoint(375, 21)})
        EXPECT_EQ(At(*dialog, corner.x(), corner.y()), example::kCells[CSkinWnd::STATE_HOVER]);
    EXPECT_EQ(At(*dialog, 376, 13), example::kTop);

    // Pressed until the next hit test; leaving the frame makes it normal.
    dialog->SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, 0);
    EXPECT_EQ(At(*dialog, 367, 13), example::kCells[CSkinWnd::STATE_PRESSED]);
    dialog->SendMessage(WM_NCMOUSELEAVE);
    EXPECT_EQ(frame->GetButtonState(CSkinWnd::BUTTON_CLOSE), CSkinWnd::STATE_NORMAL);
    EXPECT_EQ(At(*dialog, 367, 13), example::kCells[CSkinWnd::STATE_NORMAL]);
}

TEST_F(SkinWndTest, CloseButtonClosesTheDialog) {
    auto dialog = Open(false);
    int result = -1;
    QObject::connect(dialog.get(), &CDialogEx::finished, [&](int ended) { result = ended; });
    Mouse(*dialog, QEvent::MouseMove, 367, 13, Qt::NoButton);
    Mouse(*dialog, QEvent::MouseButtonPress, 367, 13, Qt::LeftButton);
    Mouse(*dialog, QEvent::MouseButtonRelease, 367, 13, Qt::NoButton);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SkinWndTest, FrameIsHitWhereItIsPressedWhateverScreenPositionThePointerReports) {
    const struct {
        const char* name;
        QPoint offset;  // reported screen position minus the window's place as Qt has it
    } reports[] = {
        {"surface-local", -QPoint(100, 50)},
        {"window moved since", QPoint(250, 120)},
    };
    for (const auto& report : reports) {
        auto dialog = Open(false);
        const QPoint origin = dialog->geometry().topLeft();
        MessageLog log;
        LoggingSubclass watcher(log, QStringLiteral("watcher"));
        watcher.Subclass(dialog.get());
        const auto at = [&](QPoint local) { return origin + local + report.offset; };
        // The caption drags.
        MouseReported(*dialog, QEvent::MouseButtonPress, {200, 10}, at({200, 10}), Qt::LeftButton);
        MouseReported(*dialog, QEvent::MouseButtonRelease, {200, 10}, at({200, 10}), Qt::NoButton);
        EXPECT_EQ(log.of(WM_ENTERSIZEMOVE).size(), 1) << report.name;
        // The close button closes.
        int result = -1;
        QObject::connect(dialog.get(), &CDialogEx::finished, [&](int ended) { result = ended; });
        MouseReported(*dialog, QEvent::MouseMove, {367, 13}, at({367, 13}), Qt::NoButton);
        MouseReported(*dialog, QEvent::MouseButtonPress, {367, 13}, at({367, 13}), Qt::LeftButton);
        MouseReported(*dialog, QEvent::MouseButtonRelease, {367, 13}, at({367, 13}), Qt::NoButton);
        EXPECT_EQ(result, IDCANCEL) << report.name;
        watcher.Subclass(nullptr);
    }
}

TEST_F(SkinWndOnWaylandTest, NoMagentaShowsWhereNoShapeHidesItAndDragsStayOpaque) {
    auto dialog = Open(true);
    CSkinWnd* frame = m_manager.GetFrame(dialog.get());
    ASSERT_NE(frame, nullptr);
    const QImage picture = dialog->grab().toImage();
    int magenta = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            magenta += FromQRgb(picture.pixel(x, y)) == RGB(255, 0, 255);
    EXPECT_EQ(magenta, 0);
    // The corner's magenta pixel shows the background; the pieces are drawn as before.
    EXPECT_EQ(FromQRgb(picture.pixel(0, 0)), example::kBackground);
    EXPECT_EQ(FromQRgb(picture.pixel(5, 5)), example::kTopLeft);
    EXPECT_EQ(FromQRgb(picture.pixel(200, 27)), example::kTop);

    dialog->SendMessage(WM_SETCURSOR, 0, MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN));
    dialog->SendMessage(WM_ENTERSIZEMOVE);
    EXPECT_FALSE(frame->IsTranslucent());
    EXPECT_NEAR(dialog->windowOpacity(), 1.0, 0.01);
    dialog->SendMessage(WM_EXITSIZEMOVE);
}

TEST_F(SkinWndTest, PressedOnTheButtonAndReleasedElsewhereDoesNothing) {
    auto dialog = Open(false);
    Mouse(*dialog, QEvent::MouseButtonPress, 367, 13, Qt::LeftButton);
    Mouse(*dialog, QEvent::MouseButtonRelease, 200, 13, Qt::NoButton);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SkinWndTest, CaptionDoubleClickMaximisesOnlySizableWindows) {
    auto fixed = Open(false);
    fixed->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_FALSE(fixed->IsZoomed());

    auto sizable = Open(true);
    sizable->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_TRUE(waitUntil([&] { return sizable->IsZoomed(); }));
    // Maximised: no shape; restored: the shape again.
    EXPECT_TRUE(sizable->mask().isEmpty());
    sizable->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_TRUE(waitUntil([&] { return !sizable->IsZoomed(); }));
    EXPECT_FALSE(sizable->mask().isEmpty());
}

TEST_F(SkinWndTest, MaximisedWindowDrawsRestoreButHitsMaximizeAndDoesNotDrag) {
    const QByteArray parts = example::Parts() + R"(
        <Part Name="Maximize" Left="0" Top="60" Width="64" Height="16" PosX="-60" PosY="6"/>
        <Part Name="Restore" Left="0" Top="80" Width="64" Height="16" PosX="-80" PosY="6"/>)";
    auto dialog = Open(true, example::SkinXml(parts));
    RECT window;
    dialog->GetWindowRect(&window);
    EXPECT_EQ(At(*dialog, window.Width() - 55, 10), example::kMaximize);

    dialog->ShowWindow(SW_SHOWMAXIMIZED);
    ASSERT_TRUE(waitUntil([&] { return dialog->IsZoomed(); }));
    dialog->GetWindowRect(&window);
    // "Restore" is drawn instead of "Maximize", at its own place; the hit area stays Maximize's.
    EXPECT_EQ(At(*dialog, window.Width() - 75, 10), example::kRestore);
    EXPECT_EQ(At(*dialog, window.Width() - 55, 10), example::kTop);
    EXPECT_EQ(Hit(*dialog, window.Width() - 55, 10), HTMAXBUTTON);
    EXPECT_EQ(Hit(*dialog, window.Width() - 75, 10), HTCAPTION);
    // No sizing codes while maximised.
    EXPECT_EQ(Hit(*dialog, 0, 150), HTCLIENT);

    MessageLog log;
    LoggingSubclass watcher(log, QStringLiteral("watcher"));
    watcher.Subclass(dialog.get());
    Mouse(*dialog, QEvent::MouseButtonPress, 200, 10, Qt::LeftButton);
    Mouse(*dialog, QEvent::MouseMove, 260, 40, Qt::LeftButton);
    Mouse(*dialog, QEvent::MouseButtonRelease, 260, 40, Qt::NoButton);
    EXPECT_TRUE(log.of(WM_ENTERSIZEMOVE).isEmpty());
    EXPECT_TRUE(dialog->IsZoomed());
    watcher.Subclass(nullptr);
}

TEST_F(SkinWndTest, CaptionDragIsTranslucentAndBorderDragIsNot) {
    auto dialog = Open(true);
    CSkinWnd* frame = m_manager.GetFrame(dialog.get());
    ASSERT_NE(frame, nullptr);
    const struct {
        int hitCode;
        bool translucent;
    } cases[] = {{HTCAPTION, true}, {HTLEFT, false}, {HTBOTTOMRIGHT, false}};
    for (const auto& test : cases) {
        dialog->SendMessage(WM_SETCURSOR, 0, MAKELPARAM(test.hitCode, WM_LBUTTONDOWN));
        dialog->SendMessage(WM_ENTERSIZEMOVE);
        EXPECT_EQ(frame->IsTranslucent(), test.translucent) << test.hitCode;
        EXPECT_NEAR(dialog->windowOpacity(), test.translucent ? 200 / 255.0 : 1.0, 0.01)
            << test.hitCode;
        EXPECT_EQ((dialog->GetExStyle() & WS_EX_LAYERED) != 0, test.translucent);
        dialog->SendMessage(WM_EXITSIZEMOVE);
        EXPECT_FALSE(frame->IsTranslucent());
        EXPECT_NEAR(dialog->windowOpacity(), 1.0, 0.01);
    }
}

TEST_F(SkinWndTest, WithoutAWindowManagerTheWindowFollowsThePointerByHand) {
    // The offscreen platform has no window manager to hand moves and sizes to.
    auto dialog = Open(true);
    MessageLog log;
    LoggingSubclass watcher(log, QStringLiteral("watcher"));
    watcher.Subclass(dialog.get());
    const QRect start = dialog->geometry();
    const QPoint grip = start.topLeft() + QPoint(200, 10);
    MouseAt(*dialog, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    MouseAt(*dialog, QEvent::MouseMove, grip + QPoint(3, 1), Qt::LeftButton);
    EXPECT_EQ(dialog->geometry(), start.translated(3, 1));
    MouseAt(*dialog, QEvent::MouseMove, grip + QPoint(60, 30), Qt::LeftButton);
    MouseAt(*dialog, QEvent::MouseMove, grip + QPoint(80, 45), Qt::LeftButton);
    MouseAt(*dialog, QEvent::MouseButtonRelease, grip + QPoint(80, 45), Qt::NoButton);
    EXPECT_EQ(dialog->geometry(), start.translated(80, 45));
    EXPECT_EQ(log.of(WM_ENTERSIZEMOVE).size(), 1);
    EXPECT_EQ(log.of(WM_EXITSIZEMOVE).size(), 1);

    const QRect moved = dialog->geometry();
    const QPoint edge(moved.right(), moved.top() + 150);
    MouseAt(*dialog, QEvent::MouseMove, edge, Qt::NoButton);
    MouseAt(*dialog, QEvent::MouseButtonPress, edge, Qt::LeftButton);
    MouseAt(*dialog, QEvent::MouseMove, edge + QPoint(50, 0), Qt::LeftButton);
    MouseAt(*dialog, QEvent::MouseButtonRelease, edge + QPoint(50, 0), Qt::NoButton);
    EXPECT_EQ(dialog->geometry(), moved.adjusted(0, 0, 50, 0));
    // Not below the minimum tracking size.
    const QPoint left(moved.left(), moved.top() + 150);
    MouseAt(*dialog, QEvent::MouseMove, left, Qt::NoButton);
    MouseAt(*dialog, QEvent::MouseButtonPress, left, Qt::LeftButton);
    MouseAt(*dialog, QEvent::MouseMove, left + QPoint(400, 0), Qt::LeftButton);
    MouseAt(*dialog, QEvent::MouseButtonRelease, left + QPoint(400, 0), Qt::NoButton);
    EXPECT_EQ(dialog->geometry().width(), 950);
    watcher.Subclass(nullptr);
}

TEST_F(SkinWndTest, SizableWindowsCannotBeTrackedSmallerThan950By720) {
    auto sizable = Open(true);
    EXPECT_EQ(sizable->minimumSize(), QSize(950, 720));
    EXPECT_EQ(sizable->geometry().size(), QSize(950, 720));
    // A window without a sizing border keeps the skin's size.
    auto fixed = Open(false);
    EXPECT_EQ(fixed->minimumSize(), QSize(0, 0));
    EXPECT_EQ(fixed->geometry().size(), QSize(400, 300));
}

TEST_F(SkinWndTest, ExcludedRectanglesKeepTheCaptionStripFromPaintingThere) {
    auto dialog = Open(false);
    RECT excluded{100, 5, 120, 15};
    EXPECT_EQ(dialog->SendMessage(CSkinWnd::WM_SKIN_ADD_EXCLUSION, 0,
                                  reinterpret_cast<LPARAM>(&excluded)),
              0);
    EXPECT_NE(At(*dialog, 110, 10), example::kTop);
    EXPECT_EQ(At(*dialog, 121, 10), example::kTop);
    EXPECT_EQ(dialog->SendMessage(CSkinWnd::WM_SKIN_CLEAR_EXCLUSIONS), 0);
    EXPECT_EQ(At(*dialog, 110, 10), example::kTop);
}

TEST_F(SkinWndTest, PartsAreReadWithTheirRules) {
    // The later of two "Top" wins; "Left" without Height is skipped; a Part without Name ends
    // the walk, so "Bottom" is never read.
    const QByteArray parts = R"(
        <Part Name="Top" Left="10" Top="0" Width="1" Height="20"/>
        <Part Name="Top" Left="10" Top="0" Width="1" Height="26"/>
        <Part Name="Left" Left="21" Top="0" Width="3"/>
        <Part Name="Right" Left="24" Top="0" Width="3" Height="1"/>
        <Part Left="0" Top="0" Width="1" Height="1"/>
        <Part Name="Bottom" Left="27" Top="0" Width="1" Height="4"/>)";
    auto dialog = Open(false, example::SkinXml(parts));
    EXPECT_EQ(dialog->GetClientWidget()->geometry(), QRect(0, 26, 397, 274));
}

TEST_F(SkinWndTest, FramePictureThatDoesNotLoadLeavesABorderlessWindowWithItsBackground) {
    auto dialog = Open(false, example::SkinXml(example::Parts(), "Missing.png"));
    ASSERT_NE(m_manager.GetFrame(dialog.get()), nullptr);
    EXPECT_EQ(dialog->windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    EXPECT_EQ(dialog->GetClientWidget()->geometry(), QRect(QPoint(0, 0), dialog->size()));
    EXPECT_EQ(At(*dialog, 1, 1), example::kBackground);
    EXPECT_EQ(Hit(*dialog, 367, 13), HTCLIENT);
}

TEST_F(SkinWndTest, PieceReachingOutOfItsPictureDrawsNothingThere) {
    // A frame picture 40 pixels wide: the close strip's third and fourth cells lie partly or
    // wholly outside it.
    m_folder.writePicture(QStringLiteral("Frame.png"), example::FramePicture(40));
    auto dialog = Open(false);
    dialog->SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, 0);
    EXPECT_EQ(At(*dialog, 365, 13), example::kCells[CSkinWnd::STATE_PRESSED]);
    EXPECT_EQ(At(*dialog, 370, 13), example::kTop);
}

TEST_F(SkinWndTest, StaticControlsGetTheSkinsBackground) {
    auto dialog = Open(false);
    QWidget* note = dialog->GetDlgItem(1000);
    ASSERT_NE(note, nullptr);
    const QImage picture = note->grab().toImage();
    EXPECT_EQ(FromQRgb(picture.pixel(picture.width() - 1, picture.height() - 1)),
              example::kBackground);
}

}  // namespace
