/*
 * Checks the drawing helper's colour arithmetic, then its shapes and gradients, mostly by
 * comparing the exact set of pixels that changed on a grey Canvas. Two gradient tests run the
 * shared instance and a helper built without the gradient entry through the same demands. Those
 * demands leave room for different rounding, so they ask for direction and limits; exact colours
 * per column and row are asked of the hand-drawn path alone, with Blend as the measure. Some tests
 * also check that the pen or brush is back in place after drawing.
 */
#include "ui/draw/DrawHelper.h"

#include <gtest/gtest.h>

#include "tests/ui/Canvas.h"

namespace {

using namespace Ux;

const CDrawHelper& Helper() {
    return CDrawHelper::Instance();
}

// The helper of a system without the gradient entry.
struct HandDrawnHelper : CDrawHelper {
    // The null entry sends FillGradient down its own drawing path, even where the shared instance
    // has found the system's.
    HandDrawnHelper() : CDrawHelper(nullptr) {}
};

TEST(DrawHelper, LightenRoundsAsMulDiv) {
    EXPECT_EQ(Helper().Lighten(150, kBlack), RGB(150, 150, 150));
    // Each channel moves towards 255 by its share of the way: 64 + 191 × 120 / 255 = 64 + 89.9,
    // rounded to 154. Truncation would give 153.
    EXPECT_EQ(Helper().Lighten(120, RGB(0x40, 0x40, 0x40)), RGB(154, 154, 154));
    EXPECT_EQ(Helper().Lighten(0, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(Helper().Lighten(255, RGB(1, 2, 3)), kWhite);
    // Channels move independently: 0 + 40 (of 255 × 40/255), 200 + 9 (55 × 40/255 = 8.6).
    EXPECT_EQ(Helper().Lighten(40, RGB(0, 200, 255)), RGB(40, 209, 255));
}

TEST(DrawHelper, BlendMixesAndTruncates) {
    // The factor is the weight of the first colour, so 1.0 returns the first and 0.0 the second.
    EXPECT_EQ(Helper().Blend(RGB(10, 20, 30), RGB(200, 100, 0), 1.0), RGB(10, 20, 30));
    EXPECT_EQ(Helper().Blend(RGB(10, 20, 30), RGB(200, 100, 0), 0.0), RGB(200, 100, 0));
    // Half of 255 is 127.5 and half of 101 is 50.5; both lose their fraction.
    EXPECT_EQ(Helper().Blend(RGB(255, 0, 101), RGB(0, 255, 0), 0.5), RGB(127, 127, 50));
}

TEST(DrawHelper, DrawBorderColoursExactlyTheOuterRing) {
    Canvas canvas(12, 7, kGrey);
    Helper().DrawBorder(&canvas.dc, kRed, 0, 0, 10, 5);
    EXPECT_EQ(canvas.PixelsOf(kRed), Without(Area(0, 0, 10, 5), Area(1, 1, 9, 4)));
    // Nothing besides the red ring changed, so the inside is left unfilled.
    EXPECT_EQ(canvas.PixelsNotOf(kGrey), canvas.PixelsOf(kRed));
}

TEST(DrawHelper, CheckBoxIsAFilledSquareWithItsTick) {
    // Seven columns, x from 3 to 9, each three pixels high. Their top rows are 5, 6, 7, 6, 5, 4,
    // 3: down to the corner at x = 5, then up to the right.
    const Pixels tick = {{3, 5}, {3, 6}, {3, 7}, {4, 6}, {4, 7}, {4, 8}, {5, 7},
                         {5, 8}, {5, 9}, {6, 6}, {6, 7}, {6, 8}, {7, 5}, {7, 6},
                         {7, 7}, {8, 4}, {8, 5}, {8, 6}, {9, 3}, {9, 4}, {9, 5}};
    // The box is 13 × 13 with a frame one pixel wide, which leaves 11 × 11 for the fill and the
    // tick.
    const Pixels ring = Without(Area(0, 0, 13, 13), Area(1, 1, 12, 12));

    Canvas unchecked(15, 15, kGrey);
    Helper().DrawCheckBox(&unchecked.dc, 0, 0, false, kRed, kWhite, kBlue);
    EXPECT_EQ(unchecked.PixelsOf(kRed), ring);
    EXPECT_EQ(unchecked.PixelsOf(kWhite), Area(1, 1, 12, 12));
    EXPECT_EQ(unchecked.PixelsOf(kBlue), Pixels{});

    Canvas checked(15, 15, kGrey);
    Helper().DrawCheckBox(&checked.dc, 0, 0, true, kRed, kWhite, kBlue);
    EXPECT_EQ(checked.PixelsOf(kBlue), tick);
    EXPECT_EQ(checked.PixelsOf(kRed), ring);
    EXPECT_EQ(checked.PixelsOf(kWhite), Without(Area(1, 1, 12, 12), tick));

    // Pen and brush are put back.
    EXPECT_EQ(checked.dc.GetCurrentPen().Colour(), kBlack);
    // Black pen and white brush are what a GDI device context starts with.
    EXPECT_EQ(checked.dc.GetCurrentBrush().Colour(), kWhite);

    // Elsewhere the box moves as a whole.
    Canvas moved(20, 20, kGrey);
    Helper().DrawCheckBox(&moved.dc, 5, 4, true, kRed, kWhite, kBlue);
    // The tick's pixel (3, 5), for example, has to appear at (8, 9).
    Pixels shifted;
    for (const auto& [x, y] : tick)
        shifted.insert({x + 5, y + 4});
    EXPECT_EQ(moved.PixelsOf(kBlue), shifted);
}

TEST(DrawHelper, DrawLineLeavesItsEndPointAndThePen) {
    Canvas canvas(8, 8, kGrey);
    // Drawn from right to left, so that the end point left out is x = 1 and the line covers 2 to
    // 6.
    Helper().DrawLine(&canvas.dc, 6, 2, 1, 2, kRed);
    EXPECT_EQ(canvas.PixelsNotOf(kGrey), Area(2, 2, 7, 3));
    EXPECT_EQ(canvas.dc.GetCurrentPen().Colour(), kBlack);
}

TEST(DrawHelper, GradientWithEqualColoursIsSolidAndAnEmptyRectangleDrawsNothing) {
    const HandDrawnHelper handDrawn;
    // The cast gives both list elements one type; without it the loop's list could not be deduced.
    for (const CDrawHelper* helper : {&Helper(), static_cast<const CDrawHelper*>(&handDrawn)}) {
        Canvas canvas(10, 10, kGrey);
        helper->FillGradient(&canvas.dc, kRed, kRed, true, RECT{1, 2, 8, 6});
        EXPECT_EQ(canvas.PixelsOf(kRed), Area(1, 2, 8, 6));
        EXPECT_EQ(canvas.PixelsNotOf(kGrey), Area(1, 2, 8, 6));

        Canvas empty(10, 10, kGrey);
        // First a rectangle of width 0, then one whose bottom lies above its top; dividing by such
        // an extent must not happen or must do no harm.
        helper->FillGradient(&empty.dc, kRed, kBlue, true, RECT{4, 2, 4, 6});
        helper->FillGradient(&empty.dc, kRed, kBlue, false, RECT{1, 6, 8, 2});
        EXPECT_EQ(empty.PixelsNotOf(kGrey), Pixels{});
    }
}

TEST(DrawHelper, GradientRunsFromStartToEndOnBothPaths) {
    const RECT rect{2, 1, 12, 5};
    const HandDrawnHelper handDrawn;
    for (const CDrawHelper* helper : {&Helper(), static_cast<const CDrawHelper*>(&handDrawn)}) {
        Canvas horizontal(14, 6, kGrey);
        helper->FillGradient(&horizontal.dc, kBlack, kWhite, true, rect);
        EXPECT_EQ(horizontal.PixelsNotOf(kGrey), Area(2, 1, 12, 5));
        EXPECT_EQ(horizontal.At(2, 1), kBlack);
        EXPECT_EQ(horizontal.At(2, 4), kBlack);
        for (int x = 3; x < 12; ++x) {
            EXPECT_GT(GetRValue(horizontal.At(x, 2)), GetRValue(horizontal.At(x - 1, 2)));
            EXPECT_EQ(horizontal.At(x, 1), horizontal.At(x, 4));
        }
        // The last of ten columns is nine tenths of the way, about 229, and not the end colour;
        // 225 leaves room for rounding on either path.
        EXPECT_GE(GetRValue(horizontal.At(11, 3)), 225);

        Canvas vertical(14, 6, kGrey);
        helper->FillGradient(&vertical.dc, kWhite, kBlack, false, rect);
        EXPECT_EQ(vertical.PixelsNotOf(kGrey), Area(2, 1, 12, 5));
        EXPECT_EQ(vertical.At(5, 1), kWhite);
        EXPECT_EQ(vertical.At(2, 2), vertical.At(11, 2));
        EXPECT_LT(GetRValue(vertical.At(5, 4)), GetRValue(vertical.At(5, 3)));
    }
}

TEST(DrawHelper, HandDrawnGradientBlendsEachColumnAndStaysInTheClip) {
    const HandDrawnHelper handDrawn;
    const COLORREF start = RGB(29, 161, 254);
    const COLORREF end = RGB(15, 119, 215);
    const RECT rect{0, 0, 10, 3};

    Canvas canvas(10, 3, kGrey);
    // Clips to columns 4 to 6 and rows 0 to 1, well inside the gradient.
    canvas.dc.IntersectClipRect(4, 0, 7, 2);
    handDrawn.FillGradient(&canvas.dc, start, end, true, rect);
    EXPECT_EQ(canvas.PixelsNotOf(kGrey), Area(4, 0, 7, 2));
    // The blend is measured from the rectangle's edge, not from the clip's. Column 4 has weight 1
    // − 4 / 10 = 0.6, so its red is 29 × 0.6 + 15 × 0.4 = 23.4, stored as 23.
    for (int x = 4; x < 7; ++x)
        EXPECT_EQ(canvas.At(x, 1), handDrawn.Blend(start, end, 1.0 - x / 10.0)) << x;

    Canvas rows(3, 8, kGrey);
    handDrawn.FillGradient(&rows.dc, start, end, false, RECT{0, 0, 3, 8});
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(rows.At(1, y), handDrawn.Blend(start, end, 1.0 - y / 8.0)) << y;
}

}  // namespace
