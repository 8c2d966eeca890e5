// The skinned button: its picture cells and built-in look, its skin entry, its check state
// and the radio group walk.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>

#include "tests/common/EventWait.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/SkinFolder.h"
#include "ui/button/SkinButton.h"
#include "ui/dialog/DialogEx.h"

namespace {

using namespace Ux;

// A strip whose every pixel tells where it lies (red the column's low byte, green the row and
// the column's high bit, blue 50), but for magenta at each cell's top-left corner.
QImage PositionStrip(int width, int height, int columns) {
    QImage strip(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            strip.setPixel(x, y, qRgb(x & 0xFF, y + 100 * (x >> 8), 50));
    for (int column = 0; column < columns; ++column)
        strip.setPixel(column * (width / columns), 0, qRgb(255, 0, 255));
    return strip;
}

// The colour of the cell at column, row of the check strip below.
COLORREF CellColour(int column, int row) {
    return RGB(40 + 50 * column, 60 + 120 * row, 90);
}

QImage CheckStrip() {
    QImage strip(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            strip.setPixel(x, y, ToQRgb(CellColour(x / 16, y / 16)));
    return strip;
}

QByteArray ButtonsXml(const QByteArray& entries) {
    return "<?xml version=\"1.0\"?>\n<Skin><Controls>" + entries + "</Controls></Skin>\n";
}

// The leftmost column from x on with anything but white: where a caption starts.
int LeftmostInk(const Canvas& canvas, int from) {
    int leftmost = canvas.Image().width();
    for (const auto& [x, y] : canvas.PixelsNotOf(kWhite))
        if (x >= from)
            leftmost = std::min(leftmost, x);
    return leftmost;
}

class SkinButtonTest : public testing::Test {
protected:
    void SetUp() override {
        // The push strip lies 20 right and 10 below the picture's corner, in noise.
        QImage sheet(440, 60, QImage::Format_RGB32);
        sheet.fill(qRgb(1, 2, 3));
        QImage strip = PositionStrip(400, 40, 4);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 400; ++x)
                sheet.setPixel(20 + x, 10 + y, strip.pixel(x, y));
        m_folder.writePicture(QStringLiteral("Push.png"), sheet);
        m_folder.writePicture(QStringLiteral("Check.png"), CheckStrip());
        m_folder.writeSkin(ButtonsXml(
            "<Button Name=\"OTHER\" Image=\"Check.png\" Left=\"0\" Top=\"0\" Width=\"64\" "
            "Height=\"32\"/>"
            "<Button Name=\"PUSH\" Image=\"Push.png\" Left=\"20\" Top=\"10\" Width=\"400\" "
            "Height=\"40\"/>"
            "<Button Name=\"CHECK\" Image=\"Check.png\" Left=\"0\" Top=\"0\" Width=\"64\" "
            "Height=\"32\"/>"));
    }

    QString SkinFile() const { return m_folder.folder() + QStringLiteral("/Default.xml"); }

    // A button made in the host with a style, as a dialog's template would make it.
    std::unique_ptr<CSkinButton> Make(DWORD style, const QString& caption = {},
                                      QRect place = {0, 0, 150, 60}) {
        auto button = std::make_unique<CSkinButton>();
        button->Create(caption, WS_CHILD | WS_VISIBLE | style, RECT::FromQRect(place), &m_host,
                       1000);
        return button;
    }

    // DrawItem with a given item state onto a canvas of the button's size.
    static std::unique_ptr<Canvas> Drawn(CSkinButton& button, UINT state,
                                         COLORREF background = kGrey) {
        auto canvas = std::make_unique<Canvas>(button.width(), button.height(), background);
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.itemState = state;
        item.hwndItem = &button;
        item.hDC = &canvas->dc;
        item.rcItem = {0, 0, button.width(), button.height()};
        button.DrawItem(&item);
        return canvas;
    }

    SkinFolder m_folder;
    QWidget m_host;
};

TEST_F(SkinButtonTest, PushStripCellFollowsPressedThenDisabledThenHover) {
    auto button = Make(BS_PUSHBUTTON);
    ASSERT_TRUE(button->LoadSkin(QStringLiteral("PUSH"), SkinFile()));
    // Fitted to one cell; the caption is empty.
    EXPECT_EQ(button->size(), QSize(100, 40));
    EXPECT_EQ(button->pos(), QPoint(0, 0));

    const QImage strip = PositionStrip(400, 40, 4);
    const struct {
        UINT state;
        int column;
    } cases[] = {
        {0, 0},
        {ODS_HOTLIGHT, 1},
        {ODS_SELECTED, 2},
        {ODS_DISABLED, 3},
        {ODS_SELECTED | ODS_DISABLED, 2},
        {ODS_DISABLED | ODS_HOTLIGHT, 3},
        {ODS_SELECTED | ODS_HOTLIGHT | ODS_FOCUS, 2},
        // A push button has no checked row.
        {ODS_CHECKED | ODS_HOTLIGHT, 1},
    };
    for (const auto& test : cases) {
        const auto canvas = Drawn(*button, test.state);
        int wrong = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x) {
                const COLORREF want = FromQRgb(strip.pixel(100 * test.column + x, y));
                wrong += canvas->At(x, y) != (want == kMagenta ? kGrey : want);
            }
        EXPECT_EQ(wrong, 0) << "state " << test.state << ", column " << test.column;
    }
}

TEST_F(SkinButtonTest, CheckStripHasACheckedRow) {
    auto button = Make(BS_AUTOCHECKBOX, {}, {0, 0, 30, 30});
    ASSERT_TRUE(button->LoadSkin(QStringLiteral("CHECK"), SkinFile()));
    EXPECT_EQ(button->GetCellSize(), (SIZE{16, 16}));
    EXPECT_EQ(button->size(), QSize(16, 16));
    const struct {
        UINT state;
        int column;
        int row;
    } cases[] = {
        {0, 0, 0},
        {ODS_CHECKED, 0, 1},
        {ODS_CHECKED | ODS_HOTLIGHT, 1, 1},
        {ODS_HOTLIGHT, 1, 0},
        {ODS_CHECKED | ODS_SELECTED | ODS_DISABLED, 2, 1},
        {ODS_CHECKED | ODS_DISABLED | ODS_HOTLIGHT, 3, 1},
    };
    for (const auto& test : cases) {
        const auto canvas = Drawn(*button, test.state);
        EXPECT_EQ(canvas->PixelsNotOf(CellColour(test.column, test.row)), Pixels())
            << "state " << test.state;
    }
}

TEST_F(SkinButtonTest, PaintShowsTheButtonsOwnState) {
    m_host.setAutoFillBackground(true);
    QPalette palette = m_host.palette();
    palette.setColor(QPalette::Window, ToQColor(kGrey));
    m_host.setPalette(palette);
    m_host.resize(200, 100);
    auto button = Make(BS_PUSHBUTTON);
    ASSERT_TRUE(button->LoadSkin(QStringLiteral("PUSH"), SkinFile()));
    m_host.show();
    // The strip's pixel 5, 5 of each column, and the magenta corner showing the host.
    const QImage strip = PositionStrip(400, 40, 4);
    const auto shows = [&](int column) {
        const QImage shot = m_host.grab().toImage();
        return shot.pixel(5, 5) == strip.pixel(100 * column + 5, 5) &&
               FromQRgb(shot.pixel(0, 0)) == kGrey;
    };
    EXPECT_TRUE(shows(0));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(button.get(), &enter);
    EXPECT_TRUE(button->IsHovered());
    EXPECT_TRUE(shows(1));
    button->setDown(true);
    EXPECT_TRUE(shows(2));
    button->setDown(false);
    button->setEnabled(false);
    EXPECT_TRUE(shows(3));
    button->setEnabled(true);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button.get(), &leave);
    EXPECT_FALSE(button->IsHovered());
    EXPECT_TRUE(shows(0));
}

TEST_F(SkinButtonTest, LoadSkinFailuresKeepPictureAndSize) {
    const QByteArray push =
        "<Button Name=\"PUSH\" Image=\"Push.png\" Left=\"20\" Top=\"10\" Width=\"400\" "
        "Height=\"40\"/>";
    m_folder.writePicture(QStringLiteral("Push.png"), PositionStrip(400, 40, 4));
    testenv::writeFile(m_folder.folder() + QStringLiteral("/Broken.png"), "not a picture");
    QDir(m_folder.folder()).mkpath(QStringLiteral("Folder.xml"));
    const struct {
        const char* what;
        QByteArray xml;
        QString name;
        QString file;
    } cases[] = {
        {"no skin file", {}, QStringLiteral("PUSH"), QStringLiteral("/Missing.xml")},
        {"a folder for the skin file", {}, QStringLiteral("PUSH"), QStringLiteral("/Folder.xml")},
        {"not XML", "<Skin><Controls>", QStringLiteral("PUSH"), {}},
        {"no Controls", "<Skin><Windows/></Skin>", QStringLiteral("PUSH"), {}},
        {"an entry without Name first",
         ButtonsXml("<Button Image=\"Push.png\"/>" + push),
         QStringLiteral("PUSH"),
         {}},
        {"no such entry", ButtonsXml(push), QStringLiteral("LOGIN"), {}},
        {"names are compared exactly", ButtonsXml(push), QStringLiteral("push"), {}},
        {"no Height",
         ButtonsXml("<Button Name=\"PUSH\" Image=\"Push.png\" Left=\"0\" Top=\"0\" "
                    "Width=\"400\"/>"),
         QStringLiteral("PUSH"),
         {}},
        {"no picture file",
         ButtonsXml("<Button Name=\"PUSH\" Image=\"Gone.png\" Left=\"0\" Top=\"0\" Width=\"400\" "
                    "Height=\"40\"/>"),
         QStringLiteral("PUSH"),
         {}},
        {"a picture that does not decode",
         ButtonsXml("<Button Name=\"PUSH\" Image=\"Broken.png\" Left=\"0\" Top=\"0\" "
                    "Width=\"400\" Height=\"40\"/>"),
         QStringLiteral("PUSH"),
         {}},
    };
    for (const auto& test : cases) {
        if (!test.xml.isEmpty())
            m_folder.writeSkin(test.xml);
        const QString file =
            m_folder.folder() + (test.file.isEmpty() ? QStringLiteral("/Default.xml") : test.file);
        auto bare = Make(BS_PUSHBUTTON);
        EXPECT_FALSE(bare->LoadSkin(test.name, file)) << test.what;
        EXPECT_FALSE(bare->HasPicture()) << test.what;
        EXPECT_EQ(bare->size(), QSize(150, 60)) << test.what;
    }
    // A button that had a picture keeps it, and its size.
    m_folder.writeSkin(
        ButtonsXml("<Button Name=\"CHECK\" Image=\"Check.png\" Left=\"0\" Top=\"0\" Width=\"64\" "
                   "Height=\"32\"/>"
                   "<Button Name=\"BROKEN\" Image=\"Broken.png\" Left=\"0\" Top=\"0\" Width=\"64\" "
                   "Height=\"32\"/>"));
    auto check = Make(BS_AUTOCHECKBOX);
    ASSERT_TRUE(check->LoadSkin(QStringLiteral("CHECK"), SkinFile()));
    EXPECT_FALSE(check->LoadSkin(QStringLiteral("BROKEN"), SkinFile()));
    EXPECT_EQ(check->size(), QSize(16, 16));
    EXPECT_EQ(Drawn(*check, ODS_CHECKED)->At(8, 8), CellColour(0, 1));
}

TEST_F(SkinButtonTest, FitToPictureAddsTheCaptionBesideTheCell) {
    auto button = Make(BS_AUTOCHECKBOX, QStringLiteral("Remember me"));
    ASSERT_TRUE(button->LoadSkin(QStringLiteral("CHECK"), SkinFile()));
    const QFontMetrics metrics(button->font());
    EXPECT_EQ(button->size(),
              QSize(16 + metrics.horizontalAdvance(QStringLiteral("Remember me")) + 3,
                    std::max(16, metrics.height())));
    // The caption is drawn there too, after the cell and 3 pixels.
    const int leftmost = LeftmostInk(*Drawn(*button, 0, kWhite), 16);
    EXPECT_GE(leftmost, 19);
    EXPECT_LE(leftmost, 21);
}

TEST_F(SkinButtonTest, KindComesFromTheButtonStyle) {
    const struct {
        DWORD style;
        CSkinButton::Kind kind;
    } cases[] = {
        {BS_PUSHBUTTON, CSkinButton::KIND_PUSH},   {BS_DEFPUSHBUTTON, CSkinButton::KIND_PUSH},
        {BS_CHECKBOX, CSkinButton::KIND_CHECKBOX}, {BS_AUTOCHECKBOX, CSkinButton::KIND_CHECKBOX},
        {BS_RADIOBUTTON, CSkinButton::KIND_RADIO}, {BS_AUTORADIOBUTTON, CSkinButton::KIND_RADIO},
    };
    for (const auto& test : cases) {
        auto button = Make(test.style | WS_BORDER);
        EXPECT_EQ(button->GetKind(), test.kind) << test.style;
        // Owner-drawn from now on, without the border.
        EXPECT_EQ(button->GetStyle() & (BS_TYPEMASK | WS_BORDER), BS_OWNERDRAW) << test.style;
    }
}

TEST_F(SkinButtonTest, PushFaceWithoutPicture) {
    auto button = Make(BS_PUSHBUTTON, QStringLiteral("취소"), {0, 0, 90, 28});
    const struct {
        UINT state;
        COLORREF border;
        COLORREF face;
        COLORREF text;
    } cases[] = {
        {0, RGB(180, 180, 180), RGB(245, 243, 243), RGB(0, 0, 0)},
        {ODS_HOTLIGHT, RGB(100, 160, 200), RGB(255, 255, 255), RGB(44, 128, 186)},
        {ODS_DISABLED, RGB(180, 180, 180), RGB(245, 243, 243), RGB(150, 150, 150)},
    };
    for (const auto& test : cases) {
        const auto canvas = Drawn(*button, test.state);
        EXPECT_EQ(canvas->At(0, 14), test.border) << test.state;
        EXPECT_EQ(canvas->At(45, 0), test.border) << test.state;
        EXPECT_EQ(canvas->At(4, 14), test.face) << test.state;
        // The caption, centred: antialiased over the face, so no pixel of it goes past the text
        // colour, and its darkest come close to it.
        QRect ink;
        int nearest = 255;
        for (const auto& [x, y] : canvas->PixelsNotOf(test.face)) {
            if (x < 2 || x >= 88 || y < 2 || y >= 26)
                continue;
            ink |= QRect(x, y, 1, 1);
            const COLORREF pixel = canvas->At(x, y);
            int distance = 0;
            for (const auto channel : {&GetRValue, &GetGValue, &GetBValue}) {
                const int past = (channel(test.text) - channel(pixel)) *
                                 (channel(test.face) > channel(test.text) ? 1 : -1);
                EXPECT_LE(past, 0) << test.state << " at " << x << "," << y;
                distance = std::max(distance, std::abs(channel(test.text) - channel(pixel)));
            }
            nearest = std::min(nearest, distance);
        }
        EXPECT_LE(nearest, 8) << test.state;
        EXPECT_LE(std::abs(ink.center().x() - 45), 1) << test.state;
        EXPECT_LE(std::abs(ink.center().y() - 14), 1) << test.state;
    }
}

TEST_F(SkinButtonTest, CheckAndRadioMarksWithoutPicture) {
    // 16 pixels high: the mark's top is (16 − 13) / 2 + 1 = 2.
    auto check = Make(BS_AUTOCHECKBOX, QStringLiteral("자동 로그인"), {0, 0, 120, 16});
    auto radio = Make(BS_AUTORADIOBUTTON, QStringLiteral("자동 로그인"), {0, 0, 120, 16});
    const COLORREF grey = RGB(180, 180, 180);
    const COLORREF blue = RGB(100, 160, 200);

    const auto unchecked = Drawn(*check, 0);
    // The whole button is filled white; the box is 13 × 13 at 0, 2.
    EXPECT_EQ(unchecked->At(0, 0), kWhite);
    EXPECT_EQ(unchecked->At(0, 2), grey);
    EXPECT_EQ(unchecked->At(12, 14), grey);
    EXPECT_EQ(unchecked->At(0, 15), kWhite);
    EXPECT_EQ(unchecked->At(6, 8), kWhite);
    const auto checked = Drawn(*check, ODS_CHECKED | ODS_FOCUS);
    EXPECT_EQ(checked->At(0, 2), blue);
    for (const QPoint tick : {QPoint(3, 7), QPoint(5, 11), QPoint(9, 5)})
        EXPECT_EQ(checked->At(tick.x(), tick.y()), kBlack) << tick.x() << "," << tick.y();
    EXPECT_EQ(Drawn(*check, ODS_HOTLIGHT)->At(0, 2), blue);

    // The caption starts after the mark: 17 pixels from its left edge.
    const int leftmost = LeftmostInk(*unchecked, 13);
    EXPECT_GE(leftmost, 17);
    EXPECT_LE(leftmost, 19);

    // The radio mark: a rounded 13 × 13 outline, a 5 × 5 dot when checked.
    const auto round = Drawn(*radio, 0);
    EXPECT_EQ(round->At(6, 2), grey);
    EXPECT_EQ(round->At(0, 8), grey);
    EXPECT_EQ(round->At(0, 2), kWhite);
    EXPECT_EQ(round->At(6, 8), kWhite);
    const auto dotted = Drawn(*radio, ODS_CHECKED | ODS_HOTLIGHT);
    EXPECT_EQ(dotted->At(6, 2), blue);
    EXPECT_EQ(dotted->At(6, 8), kBlack);
    EXPECT_EQ(dotted->At(4, 8), kBlack);
    EXPECT_EQ(dotted->At(3, 8), kWhite);
}

TEST_F(SkinButtonTest, CheckState) {
    auto check = Make(BS_AUTOCHECKBOX);
    EXPECT_EQ(check->GetCheck(), BST_UNCHECKED);
    // Any value but 0 checks.
    check->SetCheck(2);
    EXPECT_EQ(check->GetCheck(), BST_CHECKED);
    // The message a radio button sends the others of its group.
    EXPECT_EQ(check->SendMessage(CSkinButton::WM_SKINBUTTON_UNCHECK), 0);
    EXPECT_EQ(check->GetCheck(), BST_UNCHECKED);
    // A disabled button keeps its state.
    check->setEnabled(false);
    check->SetCheck(BST_CHECKED);
    EXPECT_EQ(check->GetCheck(), BST_UNCHECKED);
    // A click checks a radio button and toggles a check box; a push button has no state.
    check->setEnabled(true);
    auto radio = Make(BS_AUTORADIOBUTTON);
    auto push = Make(BS_PUSHBUTTON);
    for (int i = 0; i < 2; ++i)
        for (CSkinButton* button : {check.get(), radio.get(), push.get()})
            button->Click();
    EXPECT_EQ(check->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(radio->GetCheck(), BST_CHECKED);
    EXPECT_EQ(push->GetCheck(), BST_UNCHECKED);
}

// Two groups of radio buttons, the first with a plain radio button of the template between
// the skinned ones.
class RadioDialog : public CDialogEx {
public:
    RadioDialog() : CDialogEx(Template()) {}
    ~RadioDialog() override { DestroyWindow(); }

    CSkinButton m_first;
    CSkinButton m_third;
    CSkinButton m_fourth;
    CSkinButton m_fifth;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        // Not in the template's order: the members keep the template's places all the same.
        DDX_Control(pDX, 2003, m_third);
        DDX_Control(pDX, 2004, m_fourth);
        DDX_Control(pDX, 2001, m_first);
        DDX_Control(pDX, 2005, m_fifth);
    }

private:
    static const DialogTemplate& Template() {
        const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
        const QString button = QStringLiteral("Button");
        static const DialogTemplate dialogTemplate{
            .style = WS_POPUP | WS_CAPTION | DS_SETFONT,
            .cx = 200,
            .cy = 120,
            .className = {},
            .caption = QStringLiteral("Radio"),
            .fontName = QStringLiteral("MS Shell Dlg"),
            .pointSize = 8,
            .items = {{2001, button, radio | WS_GROUP | WS_TABSTOP, 10, 10, 80, 10, {}},
                      {2002, button, radio, 10, 25, 80, 10, {}},
                      {2003, button, radio, 10, 40, 80, 10, {}},
                      {2004, button, radio | WS_GROUP | WS_TABSTOP, 10, 60, 80, 10, {}},
                      {2005, button, radio, 10, 75, 80, 10, {}}}};
        return dialogTemplate;
    }
};

TEST_F(SkinButtonTest, CheckingARadioButtonClearsTheOthersOfItsGroupOnly) {
    RadioDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.m_third.SetCheck(BST_CHECKED);
    dialog.m_fifth.SetCheck(BST_CHECKED);
    dialog.m_first.SetCheck(BST_CHECKED);
    EXPECT_EQ(dialog.m_third.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dialog.m_fifth.GetCheck(), BST_CHECKED);
    dialog.m_fourth.Click();
    EXPECT_EQ(dialog.m_fourth.GetCheck(), BST_CHECKED);
    EXPECT_EQ(dialog.m_fifth.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dialog.m_first.GetCheck(), BST_CHECKED);
}

}  // namespace
