/*
 * Checks the drawing context's fills, lines, clipping, blits, text and gradients by comparing
 * pixels, mostly as sets of coordinates. A typical test makes a small canvas filled with grey,
 * selects pens, brushes or fonts into its context, draws, then asks which pixels have a colour or
 * no longer have the background. Rectangles are half-open: left and top belong to them, right and
 * bottom do not. Text tests avoid exact glyph shapes and compare ink bounds, line counts or two
 * renderings with each other. Near the end, one scene is drawn both to a memory bitmap and through
 * a QPainter, and must come out identical.
 */
#include "ui/gdi/DC.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "tests/ui/Canvas.h"
#include "ui/draw/BrushDC.h"
#include "ui/draw/FontDC.h"
#include "ui/draw/PenDC.h"
#include "ui/gdi/Bitmap.h"
#include "ui/gdi/GradientFill.h"

namespace {

using namespace Ux;

constexpr COLORREF kGreen = RGB(0, 200, 0);

// Takes the area inset by one pixel on each side away from the whole area, which leaves a
// one-pixel outline. Ring(2, 3, 10, 8) is 8 × 5 less 6 × 3, so 22 pixels.
Pixels Ring(int left, int top, int right, int bottom) {
    return Without(Area(left, top, right, bottom), Area(left + 1, top + 1, right - 1, bottom - 1));
}

TEST(DC, RectanglePenLiesOnTheBoundsAndBrushInsideIt) {
    Canvas canvas(16, 12, kGrey);
    canvas.dc.SelectObject(CPen(PS_SOLID, 1, kRed));
    canvas.dc.SelectObject(CBrush(kBlue));
    // Right and bottom are exclusive, so the pen's outer columns are 2 and 9 and its outer rows 3
    // and 7.
    canvas.dc.Rectangle(2, 3, 10, 8);

    EXPECT_EQ(canvas.PixelsOf(kRed), Ring(2, 3, 10, 8));
    EXPECT_EQ(canvas.PixelsOf(kBlue), Area(3, 4, 9, 7));
    // The first two checks would miss a pixel of some third colour, such as a blended edge; this
    // one counts whatever differs from the background.
    EXPECT_EQ(canvas.PixelsNotOf(kGrey), Area(2, 3, 10, 8));
}

TEST(DC, RectangleWithoutPenStopsOneShortOnRightAndBottom) {
    Canvas canvas(16, 12, kGrey);
    canvas.dc.SelectObject(CPen(PS_NULL, 1, kRed));
    canvas.dc.SelectObject(CBrush(kBlue));
    // With PS_NULL the brush does not grow into the space the pen would have taken on the right
    // and bottom. It fills columns 2 to 8 and rows 3 to 6, while the left and top edges are still
    // covered.
    canvas.dc.Rectangle(2, 3, 10, 8);
    EXPECT_EQ(canvas.PixelsNotOf(kGrey), Area(2, 3, 9, 7));

    // A hollow brush leaves the inside alone.
    Canvas hollow(16, 12, kGrey);
    hollow.dc.SelectObject(CPen(PS_SOLID, 1, kRed));
    hollow.dc.SelectObject(CBrush::Hollow());
    hollow.dc.Rectangle(2, 3, 10, 8);
    EXPECT_EQ(hollow.PixelsNotOf(kGrey), Ring(2, 3, 10, 8));
}

TEST(DC, RestoreDCBringsBackPenOriginAndClipOfItsLevel) {
    Canvas canvas(16, 12, kGrey);
    CDC& dc = canvas.dc;
    dc.SelectObject(CBrush(kBlue));
    // SaveDC returns the level it stored, counted from 1. Level 1 holds the blue brush with no
    // origin or clip; level 2, saved below, holds red with both.
    EXPECT_EQ(dc.SaveDC(), 1);
    dc.SelectObject(CBrush(kRed));
    dc.SetWindowOrg(-4, -4);
    dc.IntersectClipRect(0, 0, 2, 2);
    EXPECT_EQ(dc.SaveDC(), 2);
    dc.SelectObject(CBrush(kGreen));

    // A negative argument counts back from the newest save, so -1 is level 2 here; a positive one
    // names the level itself.
    ASSERT_TRUE(dc.RestoreDC(-1));  // back to red, moved and clipped
    // The origin of -4 moves the logical square 0 to 8 to 4 to 12 on the canvas, and the restored
    // clip of 0 to 2 cuts it to 4 to 6. Losing either one would change the red area.
    dc.FillRect(RECT{0, 0, 8, 8}, dc.GetCurrentBrush());
    EXPECT_EQ(canvas.PixelsOf(kRed), Area(4, 4, 6, 6));

    ASSERT_TRUE(dc.RestoreDC(1));  // blue, no origin, no clip
    dc.FillRect(RECT{10, 0, 12, 2}, dc.GetCurrentBrush());
    EXPECT_EQ(canvas.PixelsOf(kBlue), Area(10, 0, 12, 2));
    // Restoring a level also removes it, so the stack is now empty and both the absolute and the
    // relative form must fail.
    EXPECT_FALSE(dc.RestoreDC(1)) << "level 1 was used up";
    EXPECT_FALSE(dc.RestoreDC(-1));
}

// One line to draw and the pixels it must leave: those from the start up to, but without, the end
// point. Equal points therefore expect nothing.
struct LineCase {
    const char* name;
    POINT from;
    POINT to;
    Pixels expected;
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages, where it
// would otherwise dump the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class DCLine : public testing::TestWithParam<LineCase> {};

// MoveTo sets the current position without drawing; LineTo draws from there.
TEST_P(DCLine, LeavesOutItsEndPoint) {
    const LineCase& line = GetParam();
    Canvas canvas(10, 10, kGrey);
    canvas.dc.SelectObject(CPen(PS_SOLID, 1, kRed));
    canvas.dc.MoveTo(line.from.x, line.from.y);
    canvas.dc.LineTo(line.to.x, line.to.y);
    EXPECT_EQ(canvas.PixelsNotOf(kGrey), line.expected);
}

// Both directions of the same horizontal line are needed, since the missing pixel moves:
// rightwards loses x = 5, leftwards loses x = 1. The lambda makes each case's name part of the
// test name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, DCLine,
    testing::Values(LineCase{"Rightwards", {1, 2}, {5, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
                    LineCase{"Leftwards", {5, 2}, {1, 2}, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
                    LineCase{"Downwards", {3, 1}, {3, 4}, {{3, 1}, {3, 2}, {3, 3}}},
                    LineCase{"Diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
                    LineCase{"SinglePoint", {4, 4}, {4, 4}, {}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(DC, ClipRectanglesAndRegionsLimitDrawing) {
    Canvas canvas(20, 20, kGrey);
    EXPECT_EQ(canvas.dc.IntersectClipRect(2, 2, 12, 12), SIMPLEREGION);
    EXPECT_EQ(canvas.dc.ExcludeClipRect(4, 4, 6, 6), COMPLEXREGION);
    RECT box;
    // The clip box is the bounding box of the clip, so a hole in the middle leaves it at 2 to 12
    // and only the COMPLEXREGION result tells of it.
    EXPECT_EQ(canvas.dc.GetClipBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{2, 2, 12, 12}));

    canvas.dc.FillSolidRect(0, 0, 20, 20, kRed);
    EXPECT_EQ(canvas.PixelsOf(kRed), Without(Area(2, 2, 12, 12), Area(4, 4, 6, 6)));

    // A region replaces the rectangles; none lifts the clip.
    const QRegion region = QRegion(14, 14, 3, 3);
    // The new region lies wholly outside the old 2 to 12 rectangle. Were it intersected with the
    // old clip instead of replacing it, the blue fill would draw nothing.
    EXPECT_EQ(canvas.dc.SelectClipRgn(&region), SIMPLEREGION);
    canvas.dc.FillSolidRect(0, 0, 20, 20, kBlue);
    EXPECT_EQ(canvas.PixelsOf(kBlue), Area(14, 14, 17, 17));
    canvas.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(canvas.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 20, 20}));

    const QRegion nothing;
    // An empty region is not the same as nullptr: nullptr removes the clip, while an empty region
    // clips everything away.
    EXPECT_EQ(canvas.dc.SelectClipRgn(&nothing), NULLREGION);
    EXPECT_EQ(canvas.dc.GetClipBox(&box), NULLREGION);
    EXPECT_TRUE(box.IsRectEmpty());
}

TEST(DC, WindowOriginShiftsLogicalCoordinates) {
    Canvas canvas(10, 10, kGrey);
    canvas.dc.SetWindowOrg(100, 50);
    // Canvas position is logical position minus origin: (101 - 100, 52 - 50) is (1, 2), and the 2
    // × 3 size ends it at (3, 5).
    canvas.dc.FillSolidRect(101, 52, 2, 3, kRed);
    EXPECT_EQ(canvas.PixelsOf(kRed), Area(1, 2, 3, 5));

    // Clip rectangles are logical, the clip box too.
    canvas.dc.IntersectClipRect(104, 54, 106, 56);
    RECT box;
    canvas.dc.GetClipBox(&box);
    EXPECT_EQ(box, (RECT{104, 54, 106, 56}));
    // Covers the whole canvas in logical terms, so the blue that remains is the clip alone: 104 -
    // 100 = 4 and 54 - 50 = 4.
    canvas.dc.FillSolidRect(100, 50, 10, 10, kBlue);
    EXPECT_EQ(canvas.PixelsOf(kBlue), Area(4, 4, 6, 6));
}

// Source 2 × 2: red, green / blue, black.
void PaintQuadrants(CBitmap& bitmap) {
    Paint(bitmap, 2, 2, [](int x, int y) {
        return y == 0 ? (x == 0 ? kRed : kGreen) : (x == 0 ? kBlue : RGB(0, 0, 0));
    });
}

TEST(DC, StretchBltPicksTheNearestSourcePixel) {
    CBitmap source;
    PaintQuadrants(source);
    CCompatibleDC sourceDc(nullptr, &source);

    Canvas grown(6, 6, kGrey);
    grown.dc.SetStretchBltMode(COLORONCOLOR);
    // Doubling the size turns each source pixel into a 2 × 2 block with hard edges. The black
    // block has no check of its own; the last one covers it by requiring the full 4 × 4 area to be
    // changed.
    ASSERT_TRUE(grown.dc.StretchBlt(1, 1, 4, 4, &sourceDc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(grown.PixelsOf(kRed), Area(1, 1, 3, 3));
    EXPECT_EQ(grown.PixelsOf(kGreen), Area(3, 1, 5, 3));
    EXPECT_EQ(grown.PixelsOf(kBlue), Area(1, 3, 3, 5));
    EXPECT_EQ(grown.PixelsNotOf(kGrey), Area(1, 1, 5, 5));

    // Shrinking takes every other pixel, starting with the first.
    CBitmap wide;
    // The red values are 0, 60, 120 and 180. Halving the width must keep columns 0 and 2, so 0 and
    // 120; averaging neighbours would give 30 and 150.
    Paint(wide, 4, 1, [](int x, int) { return RGB(x * 60, 0, 0); });
    CCompatibleDC wideDc(nullptr, &wide);
    Canvas shrunk(2, 1, kGrey);
    shrunk.dc.StretchBlt(0, 0, 2, 1, &wideDc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(shrunk.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(shrunk.At(1, 0), RGB(120, 0, 0));
}

TEST(DC, TransparentBltLeavesTheDestinationUnderTheKey) {
    CBitmap source;
    PaintQuadrants(source);
    CCompatibleDC sourceDc(nullptr, &source);

    Canvas plain(4, 4, kGrey);
    ASSERT_TRUE(plain.dc.TransparentBlt(1, 1, 2, 2, &sourceDc, 0, 0, 2, 2, kGreen));
    EXPECT_EQ(plain.At(1, 1), kRed);
    // The green source pixel (1, 0) lands here and matches the key, so the grey beneath it stays.
    EXPECT_EQ(plain.At(2, 1), kGrey);
    EXPECT_EQ(plain.At(1, 2), kBlue);
    EXPECT_EQ(plain.At(2, 2), RGB(0, 0, 0));

    Canvas stretched(4, 4, kGrey);
    // The key must also hold when scaling: the red pixel becomes a 2 × 2 hole, and the green block
    // beside it keeps its exact size and colour, with no blending along the edge.
    stretched.dc.TransparentBlt(0, 0, 4, 4, &sourceDc, 0, 0, 2, 2, kRed);
    EXPECT_EQ(stretched.PixelsOf(kGrey), Area(0, 0, 2, 2));
    EXPECT_EQ(stretched.PixelsOf(kGreen), Area(2, 0, 4, 2));
}

TEST(DC, BlitFromOutsideTheSourceCopiesOnlyWhatExists) {
    CBitmap source;
    PaintQuadrants(source);
    CCompatibleDC sourceDc(nullptr, &source);
    Canvas canvas(4, 4, kGrey);
    // Starting at (1, 1) of a 2 × 2 source, only its black pixel is left to copy. The other 15
    // destination pixels have no source and must keep their grey, not turn black.
    canvas.dc.BitBlt(0, 0, 4, 4, &sourceDc, 1, 1, SRCCOPY);
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(canvas.PixelsOf(kGrey), Without(Area(0, 0, 4, 4), {{0, 0}}));

    // A context with no bitmap is no source.
    CDC empty;
    EXPECT_FALSE(canvas.dc.BitBlt(0, 0, 2, 2, &empty, 0, 0, SRCCOPY));
}

TEST(DC, RoundShapesStayInsideTheirBounds) {
    Canvas canvas(20, 20, kGrey);
    canvas.dc.SelectObject(CPen(PS_SOLID, 1, kRed));
    canvas.dc.SelectObject(CBrush(kBlue));
    canvas.dc.RoundRect(2, 2, 15, 15, 10, 10);
    const Pixels drawn = canvas.PixelsNotOf(kGrey);
    const Pixels bounds = Area(2, 2, 15, 15);
    // Only containment is asked for, so the exact pixels of the curve stay open. std::includes
    // needs both ranges sorted.
    EXPECT_TRUE(std::includes(bounds.begin(), bounds.end(), drawn.begin(), drawn.end()));
    EXPECT_EQ(canvas.At(2, 2), kGrey);  // corners are cut
    EXPECT_EQ(canvas.At(14, 14), kGrey);
    EXPECT_EQ(canvas.At(8, 2), kRed);  // the middle of each edge is on the outline
    EXPECT_EQ(canvas.At(2, 8), kRed);
    EXPECT_EQ(canvas.At(14, 8), kRed);
    EXPECT_EQ(canvas.At(8, 14), kRed);
    EXPECT_EQ(canvas.At(8, 8), kBlue);

    Canvas dot(12, 12, kGrey);
    dot.dc.SelectObject(CBrush(kBlue));
    // The box 4 to 9 is five pixels wide, which gives it a true middle at 6: (6, 6) is inside and
    // (6, 4) is the top of the outline.
    dot.dc.Ellipse(4, 4, 9, 9);
    const Pixels ink = dot.PixelsNotOf(kGrey);
    const Pixels dotBounds = Area(4, 4, 9, 9);
    EXPECT_TRUE(std::includes(dotBounds.begin(), dotBounds.end(), ink.begin(), ink.end()));
    EXPECT_EQ(dot.At(6, 6), kBlue);
    EXPECT_EQ(dot.At(6, 4), RGB(0, 0, 0));  // the default pen is black
}

// Unites a one-pixel rectangle for each inked pixel. A blank canvas gives an empty rectangle, so
// tests check for that before relying on its edges. QRect's right and bottom are the last pixels
// inside, hence a limit of 29 for a RECT whose right is 30.
QRect InkBounds(const Canvas& canvas, COLORREF background) {
    QRect bounds;
    for (const auto& [x, y] : canvas.PixelsNotOf(background))
        bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(DC, DrawTextAlignsAndClipsToTheRectangle) {
    Canvas canvas(200, 40, kGrey);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.SetTextColor(kRed);
    RECT rect{20, 5, 180, 35};
    const int height = canvas.dc.DrawText(QStringLiteral("Centre"), &rect,
                                          DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    const QRect ink = InkBounds(canvas, kGrey);
    ASSERT_FALSE(ink.isEmpty());
    // The rectangle's middle is (100, 20). The tolerances allow for glyph side gaps and for ink
    // that does not fill the line's height evenly.
    EXPECT_NEAR(ink.center().x(), 100, 3);
    EXPECT_NEAR(ink.center().y(), 20, 4);
    // With DT_VCENTER the result is measured from the rectangle's top to the bottom of the text.
    // Centred text must end below the middle, 20 - 5 = 15 down, and within the full height of 30.
    EXPECT_GT(height, 20 - 5);
    EXPECT_LE(height, 30);

    // Wider than its rectangle: clipped, unless told not to.
    Canvas clipped(200, 40, kGrey);
    clipped.dc.SetBkMode(TRANSPARENT);
    RECT narrow{10, 0, 30, 40};
    clipped.dc.DrawText(QStringLiteral("WWWWWWWW"), &narrow, DT_SINGLELINE | DT_VCENTER);
    const QRect clippedInk = InkBounds(clipped, kGrey);
    EXPECT_GE(clippedInk.left(), 10);
    EXPECT_LE(clippedInk.right(), 29);
    RECT unclipped{10, 0, 30, 40};
    clipped.dc.DrawText(QStringLiteral("WWWWWWWW"), &unclipped,
                        DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    // This text goes over the clipped one on the same canvas. That does no harm, as only ink
    // beyond column 40 counts and the first call left none there.
    EXPECT_GT(InkBounds(clipped, kGrey).right(), 40);
}

TEST(DC, DrawTextMeasuresPrefixesAndEllipsis) {
    Canvas canvas(300, 40, kGrey);
    RECT rect{0, 0, 300, 40};
    // DT_CALCRECT writes the measured size into the rectangle instead of drawing. A doubled
    // ampersand stands for one literal character, so the width is that of "a&b"; DT_NOPREFIX below
    // keeps both.
    canvas.dc.DrawText(QStringLiteral("a&&b"), &rect, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(rect.Width(), canvas.dc.GetTextExtent(QStringLiteral("a&b")).cx);
    EXPECT_EQ(rect.Height(), canvas.dc.GetTextExtent(QStringLiteral("a&b")).cy);
    RECT raw{0, 0, 300, 40};
    canvas.dc.DrawText(QStringLiteral("a&&b"), &raw, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(raw.Width(), canvas.dc.GetTextExtent(QStringLiteral("a&&b")).cx);
    EXPECT_EQ(canvas.PixelsNotOf(kGrey), Pixels{});  // measuring draws nothing

    // An opaque background fills behind the text only; the ellipsis keeps it in the box.
    canvas.dc.SetBkColor(kBlue);
    RECT box{10, 0, 60, 40};
    canvas.dc.DrawText(QStringLiteral("A long caption that does not fit"), &box,
                       DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    const QRect filled = InkBounds(canvas, kGrey);
    EXPECT_GE(filled.left(), 10);
    EXPECT_LE(filled.right(), 59);
    // The shortened text should still use most of its 50-pixel box; a fill ending far to the left
    // would mean too much was cut.
    EXPECT_GT(filled.right(), 45);
    // The box spans rows 0 to 39. Grey left above and below shows that the background colour fills
    // the text's height, not the whole box.
    EXPECT_GT(filled.top(), 0);
    EXPECT_LT(filled.bottom(), 39);
}

// The rows of a canvas that hold ink, grouped into the text lines they make.
std::vector<std::pair<int, int>> InkedRowRuns(const Canvas& canvas, COLORREF background) {
    // Each run is the first and last row of a block of inked rows, so inked rows 3, 4, 5 and 9
    // give {3, 5} and {9, 9}. Runs equal text lines only if each line has no blank row within it
    // and a blank row parts it from the next.
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < canvas.Image().height(); ++y) {
        bool inked = false;
        for (int x = 0; x < canvas.Image().width() && !inked; ++x)
            inked = canvas.At(x, y) != background;
        if (inked && (runs.empty() || runs.back().second != y - 1))
            runs.push_back({y, y});
        else if (inked)
            runs.back().second = y;
    }
    return runs;
}

TEST(DC, WrappedTextEndsTheLastLineThatFitsWithAnEllipsis) {
    const QString text = QStringLiteral(
        "one two three four five six seven eight nine ten "
        "eleven twelve thirteen fourteen fifteen sixteen");
    Canvas canvas(120, 200, kGrey);
    canvas.dc.SetBkMode(TRANSPARENT);
    const int lineHeight = canvas.dc.GetTextExtent(QStringLiteral("Ag")).cy;
    // Room for two and a half lines: two are drawn, the second ends in an ellipsis.
    RECT box{0, 0, 120, lineHeight * 5 / 2};
    const int height = canvas.dc.DrawText(text, &box, DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The half line is dropped, not drawn cut off: with a line height of 16 the box is 40 high and
    // the result 32.
    EXPECT_EQ(height, 2 * lineHeight);
    EXPECT_EQ(InkedRowRuns(canvas, kGrey).size(), 2u);
    for (const auto& [x, y] : canvas.PixelsNotOf(kGrey)) {
        EXPECT_LT(x, 120);
        EXPECT_LT(y, 2 * lineHeight);
    }

    // The second line as drawn is the rest of the text cut: the same pixels as that text
    // elided on its own.
    Canvas alone(120, 200, kGrey);
    alone.dc.SetBkMode(TRANSPARENT);
    // With room for one line, the first line is also the last, so the whole text is left to
    // shorten. Wrapping must then match the DT_SINGLELINE drawing pixel for pixel.
    RECT oneLine{0, 0, 120, lineHeight};
    alone.dc.DrawText(text, &oneLine, DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
    EXPECT_EQ(InkedRowRuns(alone, kGrey).size(), 1u);
    RECT elided{0, 0, 120, lineHeight};
    Canvas single(120, 200, kGrey);
    single.dc.SetBkMode(TRANSPARENT);
    single.dc.DrawText(text, &elided, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    EXPECT_EQ(alone.Image(), single.Image());

    // Text that fits wraps without losing anything: three short lines, no ellipsis.
    Canvas roomy(120, 200, kGrey);
    roomy.dc.SetBkMode(TRANSPARENT);
    RECT tall{0, 0, 120, 200};
    EXPECT_EQ(roomy.dc.DrawText(QStringLiteral("one\ntwo\nthree"), &tall,
                                DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX),
              3 * lineHeight);
}

TEST(DC, TextWithEscapementRunsUpwardsFromItsCorner) {
    Canvas canvas(60, 120, kGrey);
    canvas.dc.SetBkMode(TRANSPARENT);
    // Escapement is in tenths of a degree, counter-clockwise, so 900 turns the text to read
    // upwards.
    canvas.dc.SelectObject(CFont(QFont(), 900));
    const SIZE extent = canvas.dc.GetTextExtent(QStringLiteral("Vertical"));
    canvas.dc.TextOut(10, 110, QStringLiteral("Vertical"));
    const QRect ink = InkBounds(canvas, kGrey);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 10);
    // The extent is that of the unturned text, so its height, cy, bounds how far the turned text
    // reaches to the right.
    EXPECT_LE(ink.right(), 10 + extent.cy);
    EXPECT_LE(ink.bottom(), 110);
    EXPECT_GT(ink.height(), ink.width());

    // ETO_CLIPPED keeps the text inside the rectangle.
    Canvas clipped(100, 30, kGrey);
    clipped.dc.SetBkMode(TRANSPARENT);
    const RECT limit{0, 0, 12, 30};
    clipped.dc.ExtTextOut(2, 2, ETO_CLIPPED, &limit, QStringLiteral("Clipped text"));
    const QRect clippedInk = InkBounds(clipped, kGrey);
    // Without this check, clipping away everything would pass as well.
    ASSERT_FALSE(clippedInk.isEmpty());
    EXPECT_LE(clippedInk.right(), 11);
}

TEST(DC, GradientFillBlendsBetweenItsVertices) {
    Canvas canvas(12, 6, kGrey);
    TRIVERTEX vertices[2];
    // Vertex colours have 16 bits per channel with the usual 8-bit value in the high byte, so
    // 0xFF00 is 255.
    vertices[0] = {1, 1, 0x0000, 0x0000, 0xFF00, 0};
    vertices[1] = {11, 5, 0xFF00, 0x0000, 0x0000, 0};
    // Holds indexes into the vertex array, not coordinates: vertex 0 is the upper left corner and
    // vertex 1 the lower right.
    const GRADIENT_RECT mesh{0, 1};
    ASSERT_TRUE(GradientFill(&canvas.dc, vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(canvas.PixelsNotOf(kGrey), Area(1, 1, 11, 5));
    EXPECT_EQ(canvas.At(1, 1), kBlue);
    EXPECT_EQ(canvas.At(1, 4), kBlue);
    for (int x = 2; x < 11; ++x) {
        EXPECT_GT(GetRValue(canvas.At(x, 2)), GetRValue(canvas.At(x - 1, 2)));
        EXPECT_LT(GetBValue(canvas.At(x, 2)), GetBValue(canvas.At(x - 1, 2)));
    }
    // Column 6 is 5 of 10 steps from the left edge. Half of 0xFF00 is 0x7F80, whose high byte is
    // 127; rounding would give 128.
    EXPECT_EQ(canvas.At(6, 2), RGB(127, 0, 127));  // halfway, truncated

    Canvas vertical(4, 6, kGrey);
    vertices[0] = {0, 0, 0xFF00, 0xFF00, 0xFF00, 0};
    vertices[1] = {4, 4, 0x0000, 0x0000, 0x0000, 0};
    GradientFill(&vertical.dc, vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
    EXPECT_EQ(vertical.At(3, 0), RGB(255, 255, 255));
    EXPECT_EQ(vertical.At(0, 2), RGB(127, 127, 127));
    // Row 3 is three quarters down, leaving a quarter of 0xFF00, 0x3FC0, so 63. The end colour
    // belongs to row 4, which is outside the rectangle.
    EXPECT_EQ(vertical.At(0, 3), RGB(63, 63, 63));
    EXPECT_EQ(vertical.At(0, 4), kGrey);

    const GRADIENT_RECT bad{0, 2};
    // Index 2 is past the two vertices given, so the call must refuse the mesh.
    EXPECT_FALSE(GradientFill(&vertical.dc, vertices, 2, &bad, 1, GRADIENT_FILL_RECT_V));
}

// Draws one scene of every primitive.
void DrawScene(CDC& dc, const CDC& picture) {
    // Pen, brush, clip and colours stay changed on the context afterwards, so each rendering to be
    // compared needs a fresh one.
    dc.SelectObject(CPen(PS_SOLID, 1, kRed));
    dc.SelectObject(CBrush(kBlue));
    dc.Rectangle(1, 1, 30, 20);
    dc.RoundRect(32, 1, 60, 20, 6, 6);
    dc.Ellipse(2, 22, 20, 38);
    dc.MoveTo(22, 22);
    dc.LineTo(58, 38);
    dc.FillSolidRect(40, 24, 6, 6, kGreen);
    dc.ExcludeClipRect(0, 0, 5, 5);
    dc.BitBlt(60, 0, 2, 2, &picture, 0, 0, SRCCOPY);
    dc.StretchBlt(62, 0, 8, 8, &picture, 0, 0, 2, 2, SRCCOPY);
    // The three copies, plain, scaled and keyed, sit side by side without overlapping, so a
    // difference in one is not hidden by the next.
    dc.TransparentBlt(70, 0, 4, 4, &picture, 0, 0, 2, 2, kGreen);
    dc.SetTextColor(RGB(20, 20, 20));
    dc.SetBkColor(RGB(250, 250, 0));
    RECT rect{0, 40, 80, 60};
    dc.DrawText(QStringLiteral("&Scene"), &rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    dc.TextOut(2, 60, QStringLiteral("out"));
}

TEST(DC, PainterSurfaceDrawsTheSamePixelsAsAMemoryContext) {
    CBitmap source;
    PaintQuadrants(source);
    CCompatibleDC picture(nullptr, &source);

    Canvas memory(80, 80, kGrey);
    DrawScene(memory.dc, picture);

    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(ToQRgb(kGrey));
    {
        // The inner scope ends the painting before the image is compared. The context is declared
        // after the painter it draws through, so it is destroyed first.
        QPainter painter(&image);
        CDC dc(&painter);
        DrawScene(dc, picture);
    }
    // QImage equality covers format as well as size and pixels, so the image above has to be made
    // in the same format as the canvas's.
    EXPECT_EQ(image, memory.Image());
}

}  // namespace

namespace {

TEST(DC, FontsAreMadeFromTheirDescription) {
    LOGFONT description;
    description.lfHeight = -13;
    description.lfWeight = FW_BOLD;
    description.lfEscapement = 900;
    description.lfItalic = true;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(description));
    // A negative lfHeight gives the character height in pixels without its sign, so -13 becomes a
    // pixel size of 13, and GetLogFont must return it negative again.
    EXPECT_EQ(font.Font().pixelSize(), 13);
    EXPECT_EQ(font.Font().weight(), QFont::Bold);
    EXPECT_TRUE(font.Font().italic());
    EXPECT_EQ(font.Escapement(), 900);

    const LOGFONT back = font.GetLogFont();
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(back.lfEscapement, 900);

    // A positive height is the cell: ascent plus descent.
    description.lfHeight = 24;
    font.CreateFontIndirect(description);
    EXPECT_NEAR(QFontMetrics(font.Font()).height(), 24, 2);
}

TEST(DC, ScopeHelpersPutBackWhatTheyReplaced) {
    Canvas canvas(4, 4, kGrey);
    const CFont bold(QFont(QStringLiteral("Sans"), 9, QFont::Bold));
    {
        // Each helper selects its object when constructed and puts the former one back when its
        // scope ends, in reverse order of declaration.
        CPenDC pen(&canvas.dc, 2, kRed);
        CBrushDC brush(&canvas.dc, kBlue);
        CFontDC font(&canvas.dc, &bold);
        EXPECT_EQ(canvas.dc.GetCurrentPen().Colour(), kRed);
        EXPECT_EQ(canvas.dc.GetCurrentPen().Width(), 2);
        EXPECT_EQ(canvas.dc.GetCurrentBrush().Colour(), kBlue);
        EXPECT_EQ(canvas.dc.GetCurrentFont().Font().weight(), QFont::Bold);
        CFontDC none(&canvas.dc, nullptr);  // selects nothing
    }
    // Black pen and white brush are what a new context starts with, so these values show that the
    // originals are back.
    EXPECT_EQ(canvas.dc.GetCurrentPen().Colour(), RGB(0, 0, 0));
    EXPECT_EQ(canvas.dc.GetCurrentBrush().Colour(), RGB(255, 255, 255));
    EXPECT_NE(canvas.dc.GetCurrentFont().Font().weight(), QFont::Bold);

    // A memory context without a bitmap has nothing to draw on.
    CCompatibleDC empty(&canvas.dc, nullptr);
    EXPECT_FALSE(empty.HasSurface());
    // Drawing without a surface reports false, so callers can test the result instead of checking
    // HasSurface first.
    EXPECT_FALSE(empty.Rectangle(0, 0, 2, 2));
}

}  // namespace
