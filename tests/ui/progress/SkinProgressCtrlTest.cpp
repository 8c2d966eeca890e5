// The skinned progress bar: its own position and its clamping, its picture, the marquee.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include "tests/common/EventWait.h"
#include "tests/ui/Canvas.h"
#include "ui/dialog/DialogEx.h"
#include "ui/draw/DrawHelper.h"
#include "ui/progress/SkinProgressCtrl.h"

namespace {

using namespace Ux;

constexpr COLORREF kBorder = RGB(180, 180, 180);
constexpr COLORREF kBarStart = RGB(29, 161, 254);
constexpr COLORREF kBarEnd = RGB(15, 119, 215);

// What a picture of the bar shows inside its border, pixel by pixel, against the bar that is
// expected: the gradient over the bar's rectangle, white elsewhere, and text pixels, which are
// lighter than the gradient over the bar and darker than white elsewhere.
struct Reading {
    bool borderOnly = true;  // border pixels are all the border colour
    int strayPixels = 0;     // neither background, bar nor text of the right shade
    QRect textOnBar;         // the bounding boxes of the text's pixels
    QRect textElsewhere;
    QRect Text() const { return textOnBar | textElsewhere; }
};

bool LighterOrEqual(COLORREF a, COLORREF b) {
    return GetRValue(a) >= GetRValue(b) && GetGValue(a) >= GetGValue(b) &&
           GetBValue(a) >= GetBValue(b);
}

Reading Read(const QImage& picture, const RECT& bar) {
    const int width = picture.width();
    const int height = picture.height();
    Canvas gradient(width, height, kWhite);
    CDrawHelper::Instance().FillGradient(&gradient.dc, kBarStart, kBarEnd, false, bar);
    Reading reading;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF pixel = FromQRgb(picture.pixel(x, y));
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1) {
                reading.borderOnly &= pixel == kBorder;
                continue;
            }
            const bool onBar = bar.PtInRect({x, y});
            const COLORREF expected = onBar ? gradient.At(x, y) : kWhite;
            if (pixel == expected)
                continue;
            if (onBar && LighterOrEqual(pixel, expected))
                reading.textOnBar |= QRect(x, y, 1, 1);
            else if (!onBar)
                reading.textElsewhere |= QRect(x, y, 1, 1);
            else
                ++reading.strayPixels;
        }
    }
    return reading;
}

class SkinProgress : public testing::Test {
protected:
    void Make(DWORD style, QSize size) {
        parent.resize(size + QSize(20, 20));
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | style, {0, 0, size.width(), size.height()},
                               &parent, 1000));
    }
    QImage Picture() { return bar.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    LRESULT SetPos(int position) { return bar.SendMessage(PBM_SETPOS, WPARAM(position)); }
    int GetPos() { return int(bar.SendMessage(PBM_GETPOS)); }
    // The ink of the text as the bar's font draws it.
    QRect Ink(const QString& text) const {
        return QFontMetrics(bar.font()).tightBoundingRect(text);
    }

    QWidget parent;
    CSkinProgressCtrl bar;
};

TEST_F(SkinProgress, PicturesOfPositions) {
    const struct {
        const char* name;
        DWORD style;
        QSize size;
        int lower, upper, position;
        RECT bar;  // empty: no bar
        QString text;
    } cases[] = {
        {"0: border and background", 0, {302, 20}, 0, 100, 0, {}, {}},
        {"50 on 300 pixels", 0, {302, 20}, 0, 100, 50, {1, 1, 151, 19}, QStringLiteral("50%")},
        {"99", 0, {302, 20}, 0, 100, 99, {1, 1, 298, 19}, QStringLiteral("99%")},
        {"100 fills it", 0, {302, 20}, 0, 100, 100, {1, 1, 301, 19}, QStringLiteral("100%")},
        {"lower equals upper", 0, {302, 20}, 40, 40, 40, {}, {}},
        {"a range of its own", 0, {302, 20}, 100, 300, 150, {1, 1, 76, 19}, QStringLiteral("25%")},
        {"vertical, from the bottom",
         PBS_VERTICAL,
         {20, 102},
         0,
         100,
         30,
         {1, 71, 19, 101},
         QStringLiteral("30%")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        bar.DestroyWithParent();
        Make(test.style, test.size);
        bar.SetRange32(test.lower, test.upper);
        SetPos(test.position);
        const Reading reading = Read(Picture(), test.bar);
        EXPECT_TRUE(reading.borderOnly);
        EXPECT_EQ(reading.strayPixels, 0);
        if (test.text.isEmpty()) {
            EXPECT_TRUE(reading.Text().isNull()) << "no text";
            continue;
        }
        const QRect ink = Ink(test.text);
        const QRect text = reading.Text();
        const bool vertical = test.style & PBS_VERTICAL;
        const int along = vertical ? text.height() : text.width();
        const int across = vertical ? text.width() : text.height();
        EXPECT_NEAR(along, ink.width(), 2) << "the whole text and no more";
        EXPECT_NEAR(across, ink.height(), 2);
        EXPECT_NEAR(text.center().x(), (test.size.width() - 1) / 2.0, 2.5) << "centred";
        EXPECT_NEAR(text.center().y(), (test.size.height() - 1) / 2.0, 2.5);
    }
}

TEST_F(SkinProgress, TheTextTurnsWhiteWhereTheBarLiesUnderIt) {
    Make(0, {302, 20});
    SetPos(50);
    const Reading reading = Read(Picture(), {1, 1, 151, 19});
    ASSERT_FALSE(reading.textOnBar.isNull());
    ASSERT_FALSE(reading.textElsewhere.isNull());
    // The text's left half is white on the bar, its right half black beside it.
    EXPECT_EQ(reading.textOnBar.right(), 150);
    EXPECT_EQ(reading.textElsewhere.left(), 151);
    // The gradient runs from the first colour at the top towards the second at the bottom.
    const QImage picture = Picture();
    EXPECT_EQ(FromQRgb(picture.pixel(1, 1)), kBarStart);
    const COLORREF bottom = FromQRgb(picture.pixel(1, 18));
    EXPECT_NEAR(GetRValue(bottom), GetRValue(kBarEnd), 3);
    EXPECT_NEAR(GetGValue(bottom), GetGValue(kBarEnd), 3);
    EXPECT_NEAR(GetBValue(bottom), GetBValue(kBarEnd), 3);
}

TEST_F(SkinProgress, SetPosKeepsItsOwnPositionInTheRangeAndAnswersThePreviousOne) {
    Make(0, {302, 20});
    const struct {
        int position;
        LRESULT answer;
        int stored;
    } steps[] = {{30, 0, 30}, {150, 30, 100}, {-5, 100, 0}, {100, 0, 100}};
    for (const auto& step : steps) {
        EXPECT_EQ(SetPos(step.position), step.answer) << step.position;
        EXPECT_EQ(GetPos(), step.stored) << step.position;
    }
    // The common control's own position is another one, which the bar does not paint.
    EXPECT_EQ(bar.OffsetPos(10), 0);
    EXPECT_EQ(GetPos(), 100);
    EXPECT_EQ(bar.StepIt(), 10);
    EXPECT_EQ(GetPos(), 100);
}

TEST_F(SkinProgress, MarqueeRunsABandThereAndBackAndThePercentageIsGoneForGood) {
    Make(0, {302, 20});
    SetPos(50);
    EXPECT_EQ(bar.SetMarquee(true, 1000), true);
    EXPECT_TRUE(bar.GetStyle() & PBS_MARQUEE);

    // The band is 20 % of 300 pixels; it enters at the start and leaves beyond the end, where
    // positions may now go: up to 120.
    const struct {
        int position;
        RECT band;
    } bands[] = {
        {10, {1, 1, 31, 19}}, {60, {121, 1, 181, 19}}, {110, {271, 1, 301, 19}}, {120, {}}};
    for (const auto& test : bands) {
        SCOPED_TRACE(test.position);
        SetPos(test.position);
        const Reading reading = Read(Picture(), test.band);
        EXPECT_EQ(reading.strayPixels, 0);
        EXPECT_TRUE(reading.Text().isNull()) << "no percentage";
    }
    EXPECT_EQ(SetPos(130), 120);
    EXPECT_EQ(GetPos(), 120);

    // One unit a tick, forward to 120 and back to 0. A tick at 0 first sets the direction
    // forward, whichever way an earlier bar left it.
    SetPos(0);
    const auto tick = [&] {
        bar.SendMessage(WM_TIMER, 1);
        return GetPos();
    };
    EXPECT_EQ(tick(), 1);
    SetPos(118);
    std::vector<int> positions;
    for (int i = 0; i < 4; ++i)
        positions.push_back(tick());
    EXPECT_EQ(positions, (std::vector<int>{119, 120, 119, 118}));
    SetPos(1);
    positions.clear();
    for (int i = 0; i < 3; ++i)
        positions.push_back(tick());
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2}));
    bar.SendMessage(WM_TIMER, 2);
    EXPECT_EQ(GetPos(), 2) << "other timers do nothing";

    // Timer 1 really runs at the interval given.
    bar.SetMarquee(true, 10);
    EXPECT_TRUE(testenv::waitUntil([&] { return GetPos() >= 6; }, 2000));

    // Off: the band stops, and the percentage does not come back.
    EXPECT_EQ(bar.SetMarquee(false, 0), false);
    EXPECT_FALSE(bar.GetStyle() & PBS_MARQUEE);
    SetPos(50);
    testenv::pumpEvents(50);
    EXPECT_EQ(GetPos(), 50);
    const Reading reading = Read(Picture(), {1, 1, 151, 19});
    EXPECT_EQ(reading.strayPixels, 0);
    EXPECT_TRUE(reading.Text().isNull());
    EXPECT_EQ(SetPos(130), 50) << "the range is the range again";
    EXPECT_EQ(GetPos(), 100);
}

TEST_F(SkinProgress, BoundToADialogsControlItLosesItsBorderAndWritesInTheDialogsFont) {
    class Dialog : public CDialogEx {
    public:
        Dialog()
            : CDialogEx(DialogTemplate{.style = WS_POPUP | WS_CAPTION | DS_SETFONT,
                                       .cx = 200,
                                       .cy = 60,
                                       .className = {},
                                       .caption = {},
                                       .fontName = QStringLiteral("NanumGothic"),
                                       .pointSize = 16,
                                       .items = {{1000,
                                                  QStringLiteral("msctls_progress32"),
                                                  WS_CHILD | WS_VISIBLE | WS_BORDER,
                                                  7,
                                                  20,
                                                  186,
                                                  20,
                                                  {}}}}) {}
        ~Dialog() override { DestroyWindow(); }
        CSkinProgressCtrl progress;

    protected:
        void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1000, progress); }
    } dialog;
    ASSERT_TRUE(dialog.Create());
    CSkinProgressCtrl& bound = dialog.progress;
    EXPECT_TRUE(bound.IsWindow());
    EXPECT_EQ(bound.GetStyle() & WS_BORDER, 0u);
    bound.SendMessage(PBM_SETPOS, 50);
    const QImage picture = bound.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int half = (picture.width() - 2) / 2;
    const Reading reading = Read(picture, {1, 1, 1 + half, picture.height() - 1});
    EXPECT_EQ(reading.strayPixels, 0);
    const QRect ink =
        QFontMetrics(dialog.GetFont()->Font()).tightBoundingRect(QStringLiteral("50%"));
    EXPECT_NEAR(reading.Text().width(), ink.width(), 2);

    // The dialog's end ends the bar's window: its timer stops with it.
    bound.SetMarquee(true, 10);
    dialog.DestroyWindow();
    EXPECT_FALSE(bound.IsWindow());
    const int stopped = int(bound.SendMessage(PBM_GETPOS));
    testenv::pumpEvents(100);
    EXPECT_EQ(bound.SendMessage(PBM_GETPOS), stopped);
}

}  // namespace
