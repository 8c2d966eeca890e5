// The skinned frame on a real X server with a real window manager (openbox), driven through
// real pointer events (xdotool) and seen through screenshots of the screen (import).

#include <gtest/gtest.h>

#include <QWindow>

#include "agent/LoginDialogTemplate.h"
#include "tests/common/X11Environment.h"
#include "tests/ui/SkinFolder.h"
#include "tests/ui/frame/ExampleSkin.h"
#include "ui/dialog/Static.h"
#include "ui/frame/SkinWnd.h"
#include "ui/wnd/SubclassWnd.h"
#include "ui/wnd/SubclassWndMap.h"

namespace {

using namespace Ux;
using testenv::pumpEvents;
using testenv::waitUntil;
using testenv::x11;

// The agent's login window with the skin's picture buttons in their places (their first cell;
// the skinned button that draws them comes with its own class).
class PictureLoginDialog : public CDialogEx {
public:
    explicit PictureLoginDialog(const QString& skinFolder)
        : CDialogEx(LoginDialogTemplate()), m_folder(skinFolder) {}
    ~PictureLoginDialog() override { DestroyWindow(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, 1000, m_login);
        DDX_Control(pDX, 1005, m_register);
        DDX_Control(pDX, 1006, m_findId);
    }
    bool OnInitDialog() override {
        CDialogEx::OnInitDialog();
        ShowCell(m_login, QStringLiteral("LoginButton.png"), 383, 48);
        ShowCell(m_register, QStringLiteral("RegisterButton.png"), 142, 36);
        ShowCell(m_findId, QStringLiteral("FindIdButton.png"), 142, 36);
        return true;
    }

private:
    void ShowCell(CStatic& picture, const QString& file, int width, int height) {
        QImage cell = QImage(m_folder + QLatin1Char('/') + file)
                          .copy(0, 0, width, height)
                          .convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                if ((cell.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                    cell.setPixel(x, y, 0);
        picture.SetWindowLong(GWL_STYLE, picture.GetStyle() | SS_BITMAP);
        picture.SetBitmap(cell);
        picture.resize(width, height);
    }

    QString m_folder;
    CStatic m_login;
    CStatic m_register;
    CStatic m_findId;
};

class SkinWndX11Test : public testing::Test {
protected:
    void SetUp() override {
        RegisterLoginDialogClass();
        example::RegisterTestClasses();
        m_skin.copyFrom(QStringLiteral(ORVELLE_SKIN_DIR));
    }

    // Waits until the window manager has the window where the widget thinks it is, and it
    // has painted.
    static bool ShownOnScreen(QWidget& window) {
        const bool mapped =
            waitUntil([&] { return window.isVisible() && window.windowHandle()->isExposed(); }) &&
            x11().waitForWindow(window.winId(), window.geometry());
        pumpEvents(300);
        return mapped;
    }
    static COLORREF At(const QImage& screen, QPoint point) { return FromQRgb(screen.pixel(point)); }
    // Where the X server has the window.
    static QRect OnScreen(QWidget& window) { return x11().windowGeometry(window.winId()); }

    void Save(const QImage& image, const QString& name) {
        const QByteArray folder = qgetenv("ORVELLE_SCREENSHOTS");
        if (!folder.isEmpty())
            image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
    }

    // A sizable dialog in the example skin, on the screen.
    bool ShowSizable(CDialogEx& dialog) {
        m_skin.writePicture(QStringLiteral("Frame.png"), example::FramePicture());
        m_skin.writeSkin(example::SkinXml());
        if (!dialog.Create())
            return false;
        dialog.ShowWindow(SW_SHOW);
        return ShownOnScreen(dialog);
    }

    // _NET_WM_WINDOW_OPACITY of the window, 0xFFFFFFFF when it has none (opaque).
    static quint32 Opacity(QWidget& window) {
        const QString property =
            x11().windowProperty(window.winId(), QStringLiteral("_NET_WM_WINDOW_OPACITY"));
        const qsizetype equals = property.indexOf(QLatin1Char('='));
        return equals < 0 ? 0xFFFFFFFFu : property.mid(equals + 1).trimmed().toUInt();
    }

    SkinFolder m_skin{QStringLiteral("Default")};
    TestSkinManager m_manager{m_skin};
};

TEST_F(SkinWndX11Test, LoginWindowShowsTheDefaultSkinsFrameAndRoundedCorners) {
    PictureLoginDialog dialog(m_skin.folder());
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(ShownOnScreen(dialog));
    const QImage screen = x11().screenshot();
    Save(screen, QStringLiteral("login-window.png"));

    const QRect window = OnScreen(dialog);
    EXPECT_EQ(window.size(), QSize(578, 675));
    // Centred on the screen.
    EXPECT_LE(std::abs(window.center().x() - screen.width() / 2), 2);
    const COLORREF desktop = At(screen, QPoint(5, 5));
    const QPoint origin = window.topLeft();
    // Outside the rounded corners the desktop shows; inside them the frame.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(window.width() - 1, 0), QPoint(0, window.height() - 1),
          QPoint(window.width() - 1, window.height() - 1)})
        EXPECT_EQ(At(screen, origin + corner), desktop) << corner.x() << "," << corner.y();
    EXPECT_NE(At(screen, origin + QPoint(12, 12)), desktop);
    // The caption is the skin's blue, the client area its white, the edges an outline.
    const COLORREF caption = At(screen, origin + QPoint(window.width() / 2 - 60, 20));
    EXPECT_GT(GetBValue(caption), 180);
    EXPECT_LT(GetRValue(caption), 90);
    EXPECT_EQ(At(screen, origin + QPoint(300, 600)), RGB(255, 255, 255));
    EXPECT_NE(At(screen, origin + QPoint(0, 400)), RGB(255, 255, 255));
    // The close button's cross is white at its centre: 30 × 28 at 38 from the right, 4 down.
    EXPECT_EQ(At(screen, origin + QPoint(window.width() - 38 + 15, 4 + 14)), RGB(255, 255, 255));
    // The title is written in white between the icon and the decoration.
    int white = 0;
    for (int x = 38; x < 120; ++x)
        for (int y = 8; y < 28; ++y)
            white += GetGValue(At(screen, origin + QPoint(x, y))) > 230;
    EXPECT_GT(white, 20);
}

TEST_F(SkinWndX11Test, CaptionDragMovesTheWindowAndIsTranslucentMeanwhile) {
    PictureLoginDialog dialog(m_skin.folder());
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(ShownOnScreen(dialog));
    const QRect start = OnScreen(dialog);
    EXPECT_EQ(Opacity(dialog), 0xFFFFFFFFu);

    const QPoint grip = start.topLeft() + QPoint(200, 18);
    ASSERT_TRUE(x11().mouseMove(grip));
    pumpEvents(100);
    ASSERT_TRUE(x11().mouseDown());
    pumpEvents(100);
    for (int step = 1; step <= 6; ++step) {
        x11().mouseMove(grip + QPoint(20 * step, 10 * step));
        pumpEvents(60);
    }
    // 200 of 255, as the window's opacity property tells a compositing manager.
    EXPECT_TRUE(waitUntil(
        [&] {
            return Opacity(dialog) == quint32(200.0 / 255.0 * 0xFFFFFFFFu + 0.5) ||
                   Opacity(dialog) == 200u * 0x01010101u;
        },
        3000))
        << Opacity(dialog);
    x11().mouseUp();
    // The point the caption was taken by stays under the pointer.
    EXPECT_TRUE(waitUntil([&] {
        return OnScreen(dialog).topLeft() == start.topLeft() + QPoint(120, 60);
    })) << OnScreen(dialog).x()
        << "," << OnScreen(dialog).y();
    EXPECT_TRUE(waitUntil([&] { return Opacity(dialog) == 0xFFFFFFFFu; }));
}

TEST_F(SkinWndX11Test, BorderDragResizesASizableWindowWithoutTranslucency) {
    CDialogEx dialog(example::Template(true));
    ASSERT_TRUE(ShowSizable(dialog));
    const QRect start = OnScreen(dialog);
    ASSERT_EQ(start.size(), QSize(950, 720));

    const QPoint edge(start.right() - 1, start.top() + 300);
    ASSERT_TRUE(x11().mouseMove(edge));
    pumpEvents(100);
    ASSERT_TRUE(x11().mouseDown());
    pumpEvents(100);
    for (int step = 1; step <= 5; ++step) {
        x11().mouseMove(edge + QPoint(10 * step, 0));
        pumpEvents(60);
        EXPECT_EQ(Opacity(dialog), 0xFFFFFFFFu);
    }
    x11().mouseUp();
    EXPECT_TRUE(waitUntil([&] { return OnScreen(dialog).width() == 1000; }))
        << OnScreen(dialog).width();
    EXPECT_EQ(OnScreen(dialog).topLeft(), start.topLeft());
    // The shape follows the new size: the magenta corner pixel is left out again.
    EXPECT_TRUE(waitUntil([&] { return dialog.mask().boundingRect().width() == 1000; }));
    EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0)));
}

TEST_F(SkinWndX11Test, CaptionDoubleClickMaximisesASizableWindowAndRestoresIt) {
    CDialogEx dialog(example::Template(true));
    ASSERT_TRUE(ShowSizable(dialog));
    const QRect start = OnScreen(dialog);
    const auto doubleClick = [&] {
        const QPoint caption = OnScreen(dialog).topLeft() + QPoint(600, 15);
        // At a hand's pace: the window manager has the press before the release comes.
        if (!x11().mouseMove(caption))
            return false;
        for (int click = 0; click < 2; ++click) {
            if (!x11().mouseDown())
                return false;
            pumpEvents(60);
            if (!x11().mouseUp())
                return false;
            pumpEvents(60);
        }
        return true;
    };
    ASSERT_TRUE(doubleClick());
    EXPECT_TRUE(waitUntil([&] { return dialog.isMaximized(); }));
    EXPECT_TRUE(waitUntil([&] { return OnScreen(dialog).width() == x11().screenSize().width(); }));
    EXPECT_TRUE(dialog.mask().isEmpty());
    // Past the double-click time, so the next two clicks are a double-click of their own.
    pumpEvents(QApplication::doubleClickInterval() + 100);
    ASSERT_TRUE(doubleClick());
    EXPECT_TRUE(waitUntil([&] { return !dialog.isMaximized() && OnScreen(dialog) == start; }))
        << OnScreen(dialog).width() << " x " << OnScreen(dialog).height();
    EXPECT_FALSE(dialog.mask().isEmpty());
}

TEST_F(SkinWndX11Test, CloseButtonClosesTheWindow) {
    PictureLoginDialog dialog(m_skin.folder());
    int result = -1;
    QObject::connect(&dialog, &CDialogEx::finished, [&](int ended) { result = ended; });
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(ShownOnScreen(dialog));
    const QRect window = OnScreen(dialog);
    // Hovered, the close button shows its red cell.
    const QPoint close = window.topLeft() + QPoint(window.width() - 38 + 15, 18);
    ASSERT_TRUE(x11().mouseMove(close));
    EXPECT_TRUE(waitUntil(
        [&] { return At(x11().screenshot(), close + QPoint(-10, 0)) == RGB(0xE5, 0x48, 0x4D); }));
    Save(x11().screenshot(), QStringLiteral("login-window-close-hover.png"));
    ASSERT_TRUE(x11().click(close));
    EXPECT_TRUE(waitUntil([&] { return result == IDCANCEL; }));
    EXPECT_TRUE(waitUntil([&] { return !dialog.isVisible(); }));
}

TEST_F(SkinWndX11Test, SecondDialogOfTheClassIsSkinnedAgainWithTheEditedSkin) {
    {
        PictureLoginDialog first(m_skin.folder());
        ASSERT_TRUE(first.Create());
        first.ShowWindow(SW_SHOW);
        ASSERT_TRUE(ShownOnScreen(first));
        const QImage screen = x11().screenshot();
        EXPECT_EQ(At(screen, OnScreen(first).topLeft() + QPoint(300, 600)), RGB(255, 255, 255));
    }
    QByteArray xml = testenv::readFile(m_skin.folder() + QStringLiteral("/Default.xml"));
    xml.replace("BkColor=\"#FFFFFF\"", "BkColor=\"#EAF1FB\"");
    m_skin.writeSkin(xml);

    PictureLoginDialog second(m_skin.folder());
    ASSERT_TRUE(second.Create());
    second.ShowWindow(SW_SHOW);
    ASSERT_TRUE(ShownOnScreen(second));
    const QImage screen = x11().screenshot();
    Save(screen, QStringLiteral("login-window-edited.png"));
    const QPoint origin = OnScreen(second).topLeft();
    EXPECT_EQ(At(screen, origin + QPoint(300, 600)), RGB(0xEA, 0xF1, 0xFB));
    // Still framed and shaped.
    EXPECT_EQ(At(screen, origin), At(screen, QPoint(5, 5)));
    EXPECT_GT(GetBValue(At(screen, origin + QPoint(200, 20))), 180);
}

TEST_F(SkinWndX11Test, ReopeningTheLoginWindowTwoHundredTimesLeavesNothingBehind) {
    // The X server's top-level windows, as any client sees them.
    const auto topLevelWindows = [] {
        const QByteArray tree = x11().run(
            {QStringLiteral("xwininfo"), QStringLiteral("-root"), QStringLiteral("-children")});
        const qsizetype at = tree.indexOf(" children");
        return at < 0 ? -1 : tree.left(at).split('\n').last().trimmed().toInt();
    };
    PictureLoginDialog reused(m_skin.folder());
    const auto cycle = [&](CDialogEx& dialog) {
        ASSERT_TRUE(dialog.Create());
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(
            waitUntil([&] { return dialog.windowHandle() && dialog.windowHandle()->isExposed(); }));
        dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        dialog.DestroyWindow();
    };
    const auto both = [&] {
        cycle(reused);
        PictureLoginDialog fresh(m_skin.folder());
        cycle(fresh);
    };
    for (int i = 0; i < 50; ++i)
        both();
    pumpEvents(300);
    const int windows = topLevelWindows();
    const long before = testenv::residentKiB();
    for (int i = 0; i < 200; ++i)
        both();
    pumpEvents(300);
    const long after = testenv::residentKiB();
    EXPECT_EQ(m_manager.GetFrameCount(), 0);
    EXPECT_EQ(CSubclassWndMap::Instance().GetCount(), 0);
    EXPECT_EQ(CSubclassWnd::InstalledFilterCount(&reused), 0);
    EXPECT_TRUE(waitUntil([&] { return topLevelWindows() == windows; }))
        << topLevelWindows() << " vs " << windows;
    std::printf("resident memory: %ld KiB after 50 warm-up cycles, %ld KiB after 200 more\n",
                before, after);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(after - before, 1024) << "KiB";
#endif
}

}  // namespace
