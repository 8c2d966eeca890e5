// The skinned buttons in the login window on a real X server with a window manager, driven
// by real pointer and key events (xdotool) and seen through screenshots.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWindow>

#include "tests/common/X11Environment.h"
#include "tests/ui/SkinFolder.h"
#include "tests/ui/SkinnedLoginDialog.h"

namespace {

using namespace Ux;
using testenv::pumpEvents;
using testenv::waitUntil;
using testenv::x11;

// Counts the space key-downs that reach a button, repeats included.
class SpaceCounter : public QObject {
public:
    explicit SpaceCounter(QWidget& button) : m_button(button) { button.installEventFilter(this); }
    ~SpaceCounter() override { m_button.removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
            ++count;
        return false;
    }
    int count = 0;

private:
    QWidget& m_button;
};

class SkinButtonX11Test : public testing::Test {
protected:
    void SetUp() override {
        RegisterLoginDialogClass();
        m_skin.copyFrom(QStringLiteral(ORVELLE_SKIN_DIR));
        // Away from where the window will be.
        x11().mouseMove(QPoint(5, 5));
    }

    bool Show(CDialogEx& dialog) {
        if (!dialog.Create())
            return false;
        dialog.ShowWindow(SW_SHOW);
        const bool mapped =
            waitUntil([&] { return dialog.isVisible() && dialog.windowHandle()->isExposed(); }) &&
            x11().waitForWindow(dialog.winId(), dialog.geometry());
        pumpEvents(300);
        return mapped;
    }
    QString SkinFile() const { return m_skin.folder() + QStringLiteral("/Default.xml"); }
    static QPoint Global(const QWidget& control, QPoint local) {
        return control.mapToGlobal(local);
    }
    static QPoint Centre(const QWidget& control) {
        return Global(control, control.rect().center());
    }
    static COLORREF At(const QImage& screen, QPoint point) { return FromQRgb(screen.pixel(point)); }
    static void Save(const QImage& image, const QString& name) {
        const QByteArray folder = qgetenv("ORVELLE_SCREENSHOTS");
        if (!folder.isEmpty())
            image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
    }
    // The pixel of the skin picture's cell column at x, y of the cell.
    COLORREF Cell(const QString& picture, int cellWidth, int column, QPoint at) const {
        const QImage strip(m_skin.folder() + QLatin1Char('/') + picture);
        return FromQRgb(strip.pixel(column * cellWidth + at.x(), at.y()));
    }

    SkinFolder m_skin{QStringLiteral("Default")};
    TestSkinManager m_manager{m_skin};
};

TEST_F(SkinButtonX11Test, LoginWindowShowsPictureButtonsAndCheckBoxes) {
    SkinnedLoginDialog dialog(SkinFile());
    ASSERT_TRUE(Show(dialog));
    // The picture buttons are their cells' size; the check boxes keep the template's.
    EXPECT_EQ(dialog.m_login.size(), QSize(383, 48));
    EXPECT_EQ(dialog.m_register.size(), QSize(142, 36));
    EXPECT_EQ(dialog.m_findId.size(), QSize(142, 36));
    EXPECT_EQ(dialog.m_autoStart.size(), QSize(166, 16));
    dialog.m_mobile.SetWindowText(QStringLiteral("01012345678"));
    dialog.m_password.SetWindowText(QStringLiteral("secret"));
    pumpEvents(200);
    const QImage screen = x11().screenshot();
    Save(screen, QStringLiteral("login-controls.png"));

    const QPoint inside(60, 24);
    EXPECT_EQ(At(screen, Global(dialog.m_login, inside)),
              Cell(QStringLiteral("LoginButton.png"), 383, 0, inside));
    EXPECT_EQ(At(screen, Global(dialog.m_register, QPoint(10, 18))),
              Cell(QStringLiteral("RegisterButton.png"), 142, 0, QPoint(10, 18)));
    // The picture's magenta corner shows the white dialog behind it.
    EXPECT_EQ(At(screen, Global(dialog.m_login, QPoint(0, 0))), RGB(255, 255, 255));
    // "윈도우 시작 시 자동실행" ticked, "자동 로그인" not: the box at 0, 2 of each.
    for (CSkinButton* box : {&dialog.m_autoStart, &dialog.m_autoLogin}) {
        EXPECT_EQ(At(screen, Global(*box, QPoint(0, 2))), RGB(180, 180, 180));
        EXPECT_EQ(At(screen, Global(*box, QPoint(6, 9))),
                  box->GetCheck() ? RGB(0, 0, 0) : RGB(255, 255, 255));
    }
    EXPECT_EQ(dialog.m_autoStart.GetCheck(), BST_CHECKED);
    EXPECT_EQ(dialog.m_autoLogin.GetCheck(), BST_UNCHECKED);
}

TEST_F(SkinButtonX11Test, PictureFollowsThePointerAndAPressReleasedOutsideDoesNothing) {
    SkinnedLoginDialog dialog(SkinFile());
    ASSERT_TRUE(Show(dialog));
    const QPoint inside(60, 24);
    const QPoint point = Global(dialog.m_login, inside);
    const auto shows = [&](int column) {
        return waitUntil([&] {
            return At(x11().screenshot(), point) ==
                   Cell(QStringLiteral("LoginButton.png"), 383, column, inside);
        });
    };
    ASSERT_TRUE(x11().mouseMove(point));
    EXPECT_TRUE(shows(1));
    Save(x11().screenshot(), QStringLiteral("login-button-hover.png"));
    ASSERT_TRUE(x11().mouseDown());
    EXPECT_TRUE(shows(2));
    // Dragged off, the button comes up, still lit while the pointer is held by it; released
    // there, nothing is clicked and the light goes.
    ASSERT_TRUE(x11().mouseMove(Global(dialog.m_login, QPoint(200, 90))));
    EXPECT_TRUE(shows(1));
    ASSERT_TRUE(x11().mouseUp());
    EXPECT_TRUE(shows(0));
    pumpEvents(300);
    EXPECT_TRUE(dialog.m_clicks.empty());

    // The same on a check box keeps its state; a click toggles it before the dialog hears.
    CSkinButton& box = dialog.m_autoLogin;
    ASSERT_TRUE(x11().mouseMove(Centre(box)));
    ASSERT_TRUE(x11().mouseDown());
    pumpEvents(100);
    ASSERT_TRUE(x11().mouseMove(Centre(box) + QPoint(0, 40)));
    ASSERT_TRUE(x11().mouseUp());
    pumpEvents(300);
    EXPECT_EQ(box.GetCheck(), BST_UNCHECKED);
    EXPECT_TRUE(dialog.m_clicks.empty());
    ASSERT_TRUE(x11().click(Centre(box)));
    ASSERT_TRUE(waitUntil([&] { return dialog.m_clicks.size() == 1; }));
    EXPECT_EQ(dialog.m_clicks[0].id, 1004);
    EXPECT_EQ(dialog.m_clicks[0].check, int(BST_CHECKED));
    // Its mark outlined in the hover colour, its caption in the hover text colour.
    EXPECT_TRUE(waitUntil(
        [&] { return At(x11().screenshot(), Global(box, QPoint(0, 2))) == RGB(100, 160, 200); }));
    Save(x11().screenshot(), QStringLiteral("login-checkbox-hover.png"));
}

TEST_F(SkinButtonX11Test, SpaceTogglesOnKeyDownAndWithTheKeyRepeat) {
    SkinnedLoginDialog dialog(SkinFile());
    ASSERT_TRUE(Show(dialog));
    CSkinButton& box = dialog.m_autoLogin;
    SpaceCounter counter(box);
    box.setFocus();
    ASSERT_TRUE(waitUntil([&] { return box.hasFocus(); }));

    ASSERT_TRUE(
        x11()
            .run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("space")})
            .isEmpty());
    // Toggled at once, before the key comes up, and not clicked yet.
    EXPECT_TRUE(waitUntil([&] { return box.GetCheck() == BST_CHECKED; }, 400));
    EXPECT_TRUE(dialog.m_clicks.empty());
    // Held past the key repeat's delay, it toggles with every repeat. (Whether the dialog
    // hears of each repeat depends on Qt telling X's repeats from presses, which it does not
    // always do for keys pressed through XTest; the last click it hears tells the last state.)
    pumpEvents(1500);
    x11().run({QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("space")});
    ASSERT_TRUE(waitUntil([&] { return !dialog.m_clicks.empty() && !box.isDown(); }));
    pumpEvents(200);
    EXPECT_GT(counter.count, 3);
    EXPECT_LE(static_cast<int>(dialog.m_clicks.size()), counter.count);
    EXPECT_EQ(dialog.m_clicks.back().check, box.GetCheck());
    EXPECT_EQ(box.GetCheck(), counter.count % 2 ? BST_CHECKED : BST_UNCHECKED);
}

TEST_F(SkinButtonX11Test, EnterOnAButtonIsItsClick) {
    SkinnedLoginDialog dialog(SkinFile());
    ASSERT_TRUE(Show(dialog));
    dialog.m_login.setFocus();
    ASSERT_TRUE(waitUntil([&] { return dialog.m_login.hasFocus(); }));
    ASSERT_TRUE(x11().key(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return !dialog.m_clicks.empty(); }));
    EXPECT_EQ(dialog.m_clicks[0].id, 1000);
    // On a check box Enter also ticks it.
    dialog.m_autoLogin.setFocus();
    ASSERT_TRUE(waitUntil([&] { return dialog.m_autoLogin.hasFocus(); }));
    ASSERT_TRUE(x11().key(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return dialog.m_clicks.size() == 2; }));
    EXPECT_EQ(dialog.m_clicks[1].id, 1004);
    EXPECT_EQ(dialog.m_clicks[1].check, int(BST_CHECKED));
    EXPECT_TRUE(dialog.isVisible());
}

// Three radio buttons of one group, skinned, without pictures.
class RadioDialog : public CDialogEx {
public:
    RadioDialog() : CDialogEx(Template()) {}
    ~RadioDialog() override { DestroyWindow(); }

    CSkinButton m_radios[3];

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        for (int i = 0; i < 3; ++i)
            DDX_Control(pDX, 3001 + i, m_radios[i]);
    }

private:
    static const DialogTemplate& Template() {
        const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
        const QString button = QStringLiteral("Button");
        static const DialogTemplate dialogTemplate{
            .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
            .cx = 160,
            .cy = 70,
            .className = {},
            .caption = QStringLiteral("배송 방법"),
            .fontName = QStringLiteral("MS Shell Dlg"),
            .pointSize = 8,
            .items = {{3001, button, radio | WS_GROUP | WS_TABSTOP, 10, 10, 120, 10,
                       QStringLiteral("택배")},
                      {3002, button, radio, 10, 25, 120, 10, QStringLiteral("퀵서비스")},
                      {3003, button, radio, 10, 40, 120, 10, QStringLiteral("직접 수령")}}};
        return dialogTemplate;
    }
};

TEST_F(SkinButtonX11Test, ClickingARadioButtonClearsTheOthersOfItsGroup) {
    RadioDialog dialog;
    ASSERT_TRUE(Show(dialog));
    dialog.m_radios[0].SetCheck(BST_CHECKED);
    ASSERT_TRUE(x11().click(Centre(dialog.m_radios[2])));
    EXPECT_TRUE(waitUntil([&] { return dialog.m_radios[2].GetCheck() == BST_CHECKED; }));
    EXPECT_EQ(dialog.m_radios[0].GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dialog.m_radios[1].GetCheck(), BST_UNCHECKED);
    pumpEvents(200);
    // On the screen: the dot in the third mark only.
    const QImage screen = x11().screenshot();
    Save(screen, QStringLiteral("radio-group.png"));
    for (int i = 0; i < 3; ++i) {
        const CSkinButton& radio = dialog.m_radios[i];
        const int top = (radio.height() - 13) / 2 + 1;
        EXPECT_EQ(At(screen, Global(radio, QPoint(6, top + 6))),
                  i == 2 ? RGB(0, 0, 0) : RGB(255, 255, 255))
            << i;
    }
}

// A dialog without a skin with one push button drawn without a picture, as the updater's.
class CancelDialog : public CDialogEx {
public:
    CancelDialog() : CDialogEx(Template()) {}
    ~CancelDialog() override { DestroyWindow(); }

    CSkinButton m_cancel;
    int m_cancelled = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1001, m_cancel); }
    void OnCancel() override {
        ++m_cancelled;
        CDialogEx::OnCancel();
    }
    const WndMessageMap* GetMessageMap() const override {
        static const WndMessageMap map(CDialogEx::GetMessageMap(),
                                       {OnCommand(1001, &CancelDialog::OnCancel)});
        return &map;
    }

private:
    static const DialogTemplate& Template() {
        static const DialogTemplate dialogTemplate{
            .style = WS_POPUP | WS_CAPTION | WS_THICKFRAME | DS_SETFONT,
            .cx = 250,
            .cy = 56,
            .className = {},
            .caption = QStringLiteral("자동업데이트"),
            .fontName = QStringLiteral("MS Shell Dlg"),
            .pointSize = 8,
            .items = {{1000,
                       QStringLiteral("msctls_progress32"),
                       WS_CHILD | WS_VISIBLE,
                       7,
                       7,
                       236,
                       14,
                       {}},
                      {1001, QStringLiteral("Button"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 96, 30,
                       58, 16, QStringLiteral("취소")}}};
        return dialogTemplate;
    }
};

TEST_F(SkinButtonX11Test, PushButtonWithoutPictureIsAFlatFaceThatLightsAndClicks) {
    CancelDialog dialog;
    ASSERT_TRUE(Show(dialog));
    CSkinButton& cancel = dialog.m_cancel;
    const QPoint edge = Global(cancel, QPoint(0, cancel.height() / 2));
    const QPoint face = Global(cancel, QPoint(4, cancel.height() / 2));
    EXPECT_EQ(At(x11().screenshot(), edge), RGB(180, 180, 180));
    EXPECT_EQ(At(x11().screenshot(), face), RGB(245, 243, 243));
    ASSERT_TRUE(x11().mouseMove(Centre(cancel)));
    EXPECT_TRUE(waitUntil([&] {
        const QImage screen = x11().screenshot();
        return At(screen, edge) == RGB(100, 160, 200) && At(screen, face) == RGB(255, 255, 255);
    }));
    Save(x11().screenshot(), QStringLiteral("cancel-button-hover.png"));
    ASSERT_TRUE(x11().click(Centre(cancel)));
    EXPECT_TRUE(waitUntil([&] { return dialog.m_cancelled == 1; }));
    EXPECT_TRUE(waitUntil([&] { return !dialog.isVisible(); }));
}

}  // namespace
