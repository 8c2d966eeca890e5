// The skinned edit box: where its text line lies, its border, its clipboard steps, its text
// limit, composed text and dropped files.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "tests/common/EventWait.h"
#include "ui/dialog/DialogEx.h"
#include "ui/edit/SkinEdit.h"
#include "ui/wnd/DropFiles.h"

namespace {

using namespace Ux;
using testenv::waitUntil;

// The two border colours differ by at most 10 in a channel, so they are compared exactly. White is
// what the box shows inside when no background colour has been set.
constexpr COLORREF kBorder = RGB(206, 213, 227);
constexpr COLORREF kHoverBorder = RGB(196, 203, 218);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A font whose characters are 12 pixels high with no external leading (fonts-nanum's coding
// face at 12 pixels).
QFont TwelvePixelFont() {
    QFont font(QStringLiteral("NanumGothicCoding"));
    font.setPixelSize(12);
    return font;
}

// The rows of an image that hold text: pixels much darker than the background.
std::pair<int, int> InkRows(const QImage& image, const QRect& area) {
    // Stays −1 when no dark pixel is found, which callers can use to tell an empty box from one
    // with text.
    int first = -1;
    int last = -1;
    // QRect's bottom and right are the last row and column inside it, so the loops include them.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                if (first < 0)
                    first = y;
                last = y;
            }
    return {first, last};
}

class SkinEditTest : public testing::Test {
protected:
    // Creates a single-line box by default, 200 × 29 at (10, 10) in the host. A QWidget deletes
    // the children it still has; the returned pointer frees the box at the end of the test body,
    // before the fixture's host goes.
    std::unique_ptr<CSkinEdit> Make(DWORD style = 0, QSize size = {200, 29}) {
        auto box = std::make_unique<CSkinEdit>();
        box->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | style,
                    {10, 10, 10 + size.width(), 10 + size.height()}, &m_host, 1001);
        return box;
    }
    static COLORREF At(QWidget& widget, int x, int y) {
        // Renders the widget into an image, so x and y are its own coordinates and nothing is read
        // from the screen.
        return FromQRgb(widget.grab().toImage().pixel(x, y));
    }
    static void Move(QWidget& widget, QPoint at) {
        // No button is held, so this is a hover and not a drag. The real pointer stays where it
        // is.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), widget.mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // Sent, not posted: the box has handled the move by the time this returns, so a check can
        // follow directly.
        QCoreApplication::sendEvent(&widget, &move);
    }

    QWidget m_host;
};

TEST_F(SkinEditTest, TextLineSitsOneCharacterHighInTheMiddleOfTheBox) {
    const QFont font = TwelvePixelFont();
    const QFontMetrics metrics(font);
    // Qt quietly takes another font when the named one is not installed. These two checks stop the
    // test then, before its row sums are compared with the wrong metrics.
    ASSERT_EQ(metrics.leading(), 0);
    const int character = metrics.height();
    ASSERT_EQ(character, 12);
    const struct {
        int height;
        DWORD style;
        int above;  // rows between the border and the text line
        int below;
    } cases[] = {
        // 29 high, 27 inside the border: the line 8 below the inner top, 7 above the bottom.
        {character + 17, 0, 8, 7},
        // An even number of rows to spare: as many above as below.
        {character + 18, 0, 8, 8},
        {character + 2, 0, 0, 0},
        {character + 17, ES_MULTILINE, 0, 0},
    };
    // Where the text's ink lies in a line of its own.
    const QString text = QStringLiteral("Hgy|");
    // A reference picture exactly one text line high, with the same font and text as the boxes
    // get.
    QImage line(200, character, QImage::Format_RGB32);
    line.fill(Qt::white);
    {
        QPainter painter(&line);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // drawText takes the baseline, so the ascent as y puts the top of the line at row 0.
        painter.drawText(QPoint(0, metrics.ascent()), text);
    }
    // Rows counted from the top of the text line; adding the line's place in a box gives the rows
    // expected there.
    const auto [inkTop, inkBottom] = InkRows(line, line.rect());

    for (const auto& test : cases) {
        auto box = Make(test.style, {200, test.height});
        box->setFont(font);
        const int h = test.height;
        const bool multiLine = test.style & ES_MULTILINE;
        const int above = multiLine ? 0 : test.above;
        const int below = multiLine ? 0 : test.below;
        // For height 29 this is {1, 9, 199, 21}: 12 rows, starting after 1 of border and 8 to
        // spare. A multi-line box gives the text everything inside the border.
        EXPECT_EQ(box->GetTextRect(), (RECT{1, 1 + above, 199, h - 1 - below})) << h;
        if (multiLine) {
            EXPECT_TRUE(box->GetUpperStrip().IsRectEmpty());
            EXPECT_TRUE(box->GetLowerStrip().IsRectEmpty());
            continue;
        }
        // A check on the table itself: 29 − 2 − 8 − 7 = 12.
        EXPECT_EQ(h - 2 - above - below, character) << h;
        // The strips and the text line meet without a gap or overlap. At height 29 the upper strip
        // ends at 9, where the text starts, and the lower one runs from 21 to 28.
        EXPECT_EQ(box->GetUpperStrip(), (RECT{1, 1, 199, 1 + above})) << h;
        EXPECT_EQ(box->GetLowerStrip(), (RECT{1, h - 1 - below, 199, h - 1})) << h;
        // The line edit writes its text there, whole.
        box->SetWindowText(text);
        const QImage shot = box->grab().toImage();
        // Searches inside the border only, so that its pixels cannot count as text.
        const auto [top, bottom] = InkRows(shot, QRect(1, 1, 198, h - 2));
        // With 8 rows above, the ink must start at 9 + inkTop. Matching the last row too shows
        // that descenders such as that of g are not cut off.
        EXPECT_EQ(top, 1 + above + inkTop) << h;
        EXPECT_EQ(bottom, 1 + above + inkBottom) << h;
    }
}

TEST_F(SkinEditTest, BorderFollowsHoverOverTheTextAndFocus) {
    m_host.resize(300, 100);
    m_host.show();
    // A widget gets the keyboard focus only in an active window, and the focus steps below depend
    // on it.
    QApplication::setActiveWindow(&m_host);
    auto box = Make();
    box->m_borderColour = kBorder;
    box->m_hoverBorderColour = kHoverBorder;
    // Row 14 is the middle of the 29 rows, in the text line; row 3 is in the strip above it.
    const QPoint text(100, 14);
    const QPoint strip(100, 3);
    // The steps run in order on one box, and each starts from the state the last one left. Hover
    // counts only over the text line, while focus keeps the border lit whatever the pointer does.
    const struct {
        const char* step;
        std::function<void()> act;
        COLORREF border;
    } steps[] = {
        {"at rest", [] {}, kBorder},
        {"over the text", [&] { Move(*box, text); }, kHoverBorder},
        {"over the strip above the text", [&] { Move(*box, strip); }, kBorder},
        {"back over the text", [&] { Move(*box, text); }, kHoverBorder},
        {"left",
         [&] {
             QEvent leave(QEvent::Leave);
             QCoreApplication::sendEvent(box.get(), &leave);
         },
         kBorder},
        {"focused", [&] { box->setFocus(); }, kHoverBorder},
        {"focused, hovered and left",
         [&] {
             // The pointer comes and goes while the box has the focus; its leaving must not put
             // out the light that the focus holds.
             Move(*box, text);
             QEvent leave(QEvent::Leave);
             QCoreApplication::sendEvent(box.get(), &leave);
         },
         kHoverBorder},
        {"focus gone", [&] { box->clearFocus(); }, kBorder},
    };
    for (const auto& step : steps) {
        step.act();
        // The first and last pixels of the 200 × 29 box, then the middle of its bottom edge.
        EXPECT_EQ(At(*box, 0, 0), step.border) << step.step;
        EXPECT_EQ(At(*box, 199, 28), step.border) << step.step;
        EXPECT_EQ(At(*box, 100, 28), step.border) << step.step;
        // Inside, the background colour throughout.
        EXPECT_EQ(At(*box, 1, 1), kWhite) << step.step;
        // The last pixel inside the border, opposite (1, 1): the border is one pixel wide on each
        // side.
        EXPECT_EQ(At(*box, 198, 27), kWhite) << step.step;
    }
}

TEST_F(SkinEditTest, ColoursTheDialogSetsShowInStripsAndTextLine) {
    auto box = Make();
    box->m_backgroundColour = RGB(250, 240, 230);
    box->m_textColour = RGB(200, 0, 0);
    box->SetWindowText(QStringLiteral("l"));
    const QImage shot = box->grab().toImage();
    // In order: the upper strip, the text line, the lower strip, and the text line right beside
    // the border. The single narrow letter at the left leaves all four points free of ink.
    for (const QPoint inside : {QPoint(100, 3), QPoint(100, 14), QPoint(100, 26), QPoint(1, 14)})
        EXPECT_EQ(FromQRgb(shot.pixel(inside)), RGB(250, 240, 230))
            << inside.x() << "," << inside.y();
    // Counts pixels whose red exceeds their green by more than 100. In the background the
    // difference is 10, in the full text colour 200, so smoothed edge pixels count only when they
    // are about half text or more.
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < 20; ++x)
            red += qRed(shot.pixel(x, y)) > qGreen(shot.pixel(x, y)) + 100;
    EXPECT_GT(red, 3);
}

TEST_F(SkinEditTest, ClipboardStepsAndPasswords) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Each case gives the selection, the step, and the text and clipboard expected after it. A
    // password box never gives its text to the clipboard, though a cut still removes it. A
    // read-only box is the reverse: a cut copies the selection but leaves the text. Without a
    // selection, cut and clear change nothing.
    const struct {
        const char* what;
        DWORD style;
        int start;
        int end;
        void (CSkinEdit::*step)();
        QString text;
        QString clipboard;
    } cases[] = {
        {"cut", 0, 0, 4, &CSkinEdit::Cut, QStringLiteral("efgh"), QStringLiteral("abcd")},
        {"cut without selection", 0, 3, 3, &CSkinEdit::Cut, QStringLiteral("abcdefgh"),
         QStringLiteral("before")},
        {"copy", 0, 2, 5, &CSkinEdit::Copy, QStringLiteral("abcdefgh"), QStringLiteral("cde")},
        {"cut in a password box", ES_PASSWORD, 0, 8, &CSkinEdit::Cut, {}, QStringLiteral("before")},
        {"copy in a password box", ES_PASSWORD, 0, 8, &CSkinEdit::Copy, QStringLiteral("abcdefgh"),
         QStringLiteral("before")},
        {"cut in a read-only box", ES_READONLY, 0, 4, &CSkinEdit::Cut, QStringLiteral("abcdefgh"),
         QStringLiteral("abcd")},
        {"clear", 0, 2, 4, &CSkinEdit::Clear, QStringLiteral("abefgh"), QStringLiteral("before")},
        {"clear without selection", 0, 2, 2, &CSkinEdit::Clear, QStringLiteral("abcdefgh"),
         QStringLiteral("before")},
        {"paste over the selection", 0, 2, 4, &CSkinEdit::Paste, QStringLiteral("abbeforeefgh"),
         QStringLiteral("before")},
        {"paste in a read-only box", ES_READONLY, 2, 4, &CSkinEdit::Paste,
         QStringLiteral("abcdefgh"), QStringLiteral("before")},
    };
    for (const auto& test : cases) {
        auto box = Make(test.style);
        box->SetWindowText(QStringLiteral("abcdefgh"));
        // A known content, so that a step which must leave the clipboard alone can be told from
        // one that writes to it. It is also what the paste cases insert.
        clipboard->setText(QStringLiteral("before"));
        box->SetSel(test.start, test.end);
        ((*box).*test.step)();
        EXPECT_EQ(box->GetWindowText(), test.text) << test.what;
        EXPECT_EQ(clipboard->text(), test.clipboard) << test.what;
    }
}

TEST_F(SkinEditTest, Selection) {
    auto box = Make();
    box->SetWindowText(QStringLiteral("0123456789"));
    // The end is exclusive: 2 to 5 selects "234".
    box->SetSel(2, 5);
    // Both start at −1, so the pair is right only if GetSel writes them.
    int start = -1;
    int end = -1;
    box->GetSel(start, end);
    EXPECT_EQ(std::pair(start, end), std::pair(2, 5));
    box->ReplaceSel(QStringLiteral("ab"));
    EXPECT_EQ(box->GetWindowText(), QStringLiteral("01ab56789"));
    box->GetSel(start, end);
    // The caret ends up behind the inserted text, 2 + 2 = 4, and nothing stays selected.
    EXPECT_EQ(std::pair(start, end), std::pair(4, 4));
    // From 0 to −1 is all of it; a start of −1 takes the selection away.
    box->SetSel(0, -1);
    EXPECT_EQ(box->selectedText(), QStringLiteral("01ab56789"));
    box->SetSel(-1, 0);
    EXPECT_FALSE(box->hasSelectedText());
}

// A dialog with one skinned box, that notes the box's changes and the files dropped on it.
class EditDialog : public CDialogEx {
public:
    EditDialog() : CDialogEx(Template()) {}
    // The window goes while the box and the lists still exist, and while virtual calls still reach
    // this class's overrides; in the base destructor neither would hold.
    ~EditDialog() override { DestroyWindow(); }

    CSkinEdit m_box;
    QStringList m_changes;
    QStringList m_dropped;
    POINT m_droppedAt;

protected:
    // Ties m_box to the template's item 1001, so the box is usable only after Create.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1001, m_box); }
    const WndMessageMap* GetMessageMap() const override {
        // Built once, on the first call, and linked to the base's map, so messages not listed here
        // can still be found there.
        static const WndMessageMap map(CDialogEx::GetMessageMap(),
                                       {
                                           OnNotify(EN_CHANGE, 1001, &EditDialog::OnChange),
                                           OnMessage(WM_DROPFILES, &EditDialog::OnDropFiles),
                                       });
        return &map;
    }

private:
    // Notes the text as it is at each notification, so the list shows both how often the box
    // reported and what it held then.
    void OnChange() { m_changes << m_box.GetWindowText(); }
    LRESULT OnDropFiles(WPARAM drop, LPARAM) {
        // The message carries a pointer in its WPARAM. The files and the point are copied out here
        // and the pointer is not kept.
        const auto* files = reinterpret_cast<HDROP>(drop);
        m_dropped = files->files;
        m_droppedAt = files->pt;
        return 0;
    }
    static const DialogTemplate& Template() {
        // Static, so the template outlives the dialogs that are handed a reference to it.
        static const DialogTemplate dialogTemplate{
            .style = WS_POPUP | WS_CAPTION | DS_SETFONT,
            .cx = 200,
            .cy = 60,
            .className = {},
            .caption = QStringLiteral("Edit"),
            .fontName = QStringLiteral("MS Shell Dlg"),
            .pointSize = 8,
            .items = {{1001,
                       QStringLiteral("Edit"),
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                       10,
                       10,
                       150,
                       20,
                       {}}}};
        return dialogTemplate;
    }
};

TEST_F(SkinEditTest, SetPastedAndComposedTextStayWithinTheLimit) {
    EditDialog dialog;
    ASSERT_TRUE(dialog.Create());
    CSkinEdit& box = dialog.m_box;
    // Bound from the template: its styles made it a skinned box.
    EXPECT_EQ(box.GetStyle() & WS_BORDER, 0u);
    // The limit before anyone sets one.
    EXPECT_EQ(box.GetLimitText(), 32767u);
    box.SetLimitText(20);
    EXPECT_EQ(box.GetLimitText(), 20u);

    // Four runs of ten different characters, so a wrong cut shows where it fell. The first 20 end
    // with j.
    const QString forty = QStringLiteral("0123456789abcdefghijKLMNOPQRSTklmnopqrst");
    box.SetWindowText(forty);
    EXPECT_EQ(box.GetWindowText(), forty.left(20));
    // Set once, already cut.
    EXPECT_EQ(dialog.m_changes, QStringList{forty.left(20)});

    // Emptied first: a box already at its limit would have no room for the paste.
    box.SetWindowText({});
    QGuiApplication::clipboard()->setText(forty);
    box.Paste();
    EXPECT_EQ(box.GetWindowText(), forty.left(20));
    // Pasted over a selection: what fits in place of it.
    box.SetSel(5, 10);
    box.Paste();
    // Without the selection 15 characters remain, so 5 of the pasted 40 fit: "01234" + "01234" +
    // "abcdefghij", 20 in all.
    EXPECT_EQ(box.GetWindowText(), forty.left(5) + forty.left(5) + forty.mid(10, 10));

    // 19 characters, which leaves room for one. Of the two syllables committed next, only the
    // first is taken.
    box.SetWindowText(QStringLiteral("0123456789012345678"));
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(QStringLiteral("한글"));
    QCoreApplication::sendEvent(&box, &commit);
    EXPECT_EQ(box.GetWindowText(), QStringLiteral("0123456789012345678한"));

    // No limit at all.
    box.SetLimitText(0);
    box.SetWindowText(forty + forty);
    EXPECT_EQ(box.GetWindowText(), forty + forty);
}

TEST_F(SkinEditTest, ComposedKoreanShowsWhileTypedAndIsStoredWhenCommitted) {
    EditDialog dialog;
    ASSERT_TRUE(dialog.Create());
    CSkinEdit& box = dialog.m_box;
    // Qt sends input method events only to widgets with this attribute; without it Korean could
    // not be composed here.
    EXPECT_TRUE(box.testAttribute(Qt::WA_InputMethodEnabled));
    // One step of an input method: preedit is the syllable still being formed, with the cursor
    // after it, and commit is text that is finished. A single event may carry both.
    const auto compose = [&](const QString& preedit, const QString& commit) {
        QInputMethodEvent event(
            preedit, {{QInputMethodEvent::Cursor, static_cast<int>(preedit.size()), 1, {}}});
        event.setCommitString(commit);
        QCoreApplication::sendEvent(&box, &event);
    };
    const auto inked = [&] {
        const QImage shot = box.grab().toImage();
        // Looks two pixels in from each edge, so the border is not taken for text. InkRows gives
        // −1 when it finds nothing.
        return InkRows(shot, QRect(2, 2, shot.width() - 4, shot.height() - 4)).first >= 0;
    };
    // The empty box shows no ink, so what is found later must come from the composed syllable.
    EXPECT_FALSE(inked());
    // ㅎ, 하, 한: shown in the box, not yet its text.
    for (const QString& preedit :
         {QStringLiteral("ㅎ"), QStringLiteral("하"), QStringLiteral("한")})
        compose(preedit, {});
    EXPECT_EQ(box.GetWindowText(), QString());
    EXPECT_TRUE(inked());
    EXPECT_TRUE(dialog.m_changes.isEmpty());
    // 한 is done as ㄱ starts the next syllable; then 글, done.
    compose(QStringLiteral("ㄱ"), QStringLiteral("한"));
    // Replaces the preedit ㄱ. The stored text is still 한, so no change is reported for this step
    // or the next.
    compose(QStringLiteral("그"), {});
    compose(QStringLiteral("글"), {});
    compose({}, QStringLiteral("글"));
    EXPECT_EQ(box.GetWindowText(), QStringLiteral("한글"));
    // Two commits, two reports; the preedits in between caused none.
    EXPECT_EQ(dialog.m_changes, (QStringList{QStringLiteral("한"), QStringLiteral("한글")}));
}

TEST_F(SkinEditTest, DroppedFilesGoToTheDialog) {
    EditDialog dialog;
    ASSERT_TRUE(dialog.Create());
    CSkinEdit& box = dialog.m_box;
    box.SetWindowText(QStringLiteral("010"));
    // The drag events keep only a pointer to this object, so it must outlive each drop.
    QMimeData files;
    // The second name has a space, which must reach the dialog as a space and not in a URL's
    // escaped form.
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.dxf")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/b c.dxf"))});
    // Sends the drop even when the entry was refused, which a real drag would not do, so the box
    // has to turn down the drop by itself too. Returns whether the entry was accepted.
    const auto drop = [&] {
        QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction, &files, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &enter);
        QDropEvent dropped(QPointF(20, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &dropped);
        return enter.isAccepted();
    };
    // A box that takes no files refuses them, and does not type their names either.
    EXPECT_FALSE(drop());
    EXPECT_TRUE(dialog.m_dropped.isEmpty());
    EXPECT_EQ(box.GetWindowText(), QStringLiteral("010"));

    // Switched on while the box is in use; the next drag must already be taken.
    box.ModifyStyleEx(0, WS_EX_ACCEPTFILES);
    EXPECT_TRUE(drop());
    EXPECT_EQ(dialog.m_dropped,
              (QStringList{QStringLiteral("/tmp/a.dxf"), QStringLiteral("/tmp/b c.dxf")}));
    // The point is in the box's own coordinates, as sent. The box does not lie at the dialog's
    // corner, so dialog coordinates would differ.
    EXPECT_EQ(dialog.m_droppedAt, (POINT{20, 10}));
    EXPECT_EQ(box.GetWindowText(), QStringLiteral("010"));
}

}  // namespace
