/*
 * Checks CRgnEx, which turns a bitmap into the region of those pixels that do not count as
 * magenta. Small painted bitmaps fix the colour limits and the difference between an empty region
 * and none at all. A large random picture is then compared with the region Qt builds from its own
 * mask. GetRegion returns a pointer that may be null, so the tests assert it before they look at
 * the region.
 */
#include "ui/draw/RgnEx.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QImage>
#include <random>

#include "tests/ui/Canvas.h"

namespace {

using namespace Ux;

// A middle colour for a bitmap three columns wide, and whether that column belongs to the region.
struct ShapeCase {
    const char* name;
    COLORREF middle;
    bool kept;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.name;
}

class RgnExTolerance : public testing::TestWithParam<ShapeCase> {};

TEST_P(RgnExTolerance, LeavesOutOnlyMagentaWithGreenUpTo16) {
    const ShapeCase& c = GetParam();
    CBitmap bitmap;
    // The black outer columns are kept in each case, so a middle column left out splits the region
    // into two rectangles.
    Paint(bitmap, 3, 2, [&](int x, int) { return x == 1 ? c.middle : RGB(0, 0, 0); });
    CRgnEx shape;
    EXPECT_TRUE(shape.CreateFromBitmap(&bitmap));
    ASSERT_NE(shape.GetRegion(), nullptr);
    const QRegion expected =
        c.kept ? QRegion(0, 0, 3, 2) : QRegion(0, 0, 1, 2) | QRegion(2, 0, 1, 2);
    EXPECT_EQ(*shape.GetRegion(), expected);
}

// The values sit on both sides of each limit: green may rise to 16, whereas one step down in red
// or blue is enough to keep a pixel.
INSTANTIATE_TEST_SUITE_P(Pixels, RgnExTolerance,
                         testing::Values(ShapeCase{"Magenta", kMagenta, false},
                                         ShapeCase{"Green16", RGB(255, 16, 255), false},
                                         ShapeCase{"Green17", RGB(255, 17, 255), true},
                                         ShapeCase{"Red254", RGB(254, 0, 255), true},
                                         ShapeCase{"Blue254", RGB(255, 0, 254), true}),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             // Used as part of the test's name, so it has to be unique and made of
                             // letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(RgnEx, AllMagentaIsAnEmptyRegionAndNoMagentaTheWholeRectangle) {
    CBitmap magenta;
    Paint(magenta, 9, 4, [](int, int) { return kMagenta; });
    CRgnEx empty;
    empty.CreateFromBitmap(&magenta);
    // A region without pixels is still a region; null is kept for the case of no bitmap.
    ASSERT_NE(empty.GetRegion(), nullptr);
    EXPECT_TRUE(empty.GetRegion()->isEmpty());

    CBitmap opaque;
    Paint(opaque, 9, 4, [](int x, int y) { return RGB(x, y, 7); });
    CRgnEx full;
    full.CreateFromBitmap(&opaque);
    ASSERT_NE(full.GetRegion(), nullptr);
    EXPECT_EQ(*full.GetRegion(), QRegion(0, 0, 9, 4));
}

TEST(RgnEx, NoBitmapGivesNoRegion) {
    CBitmap opaque;
    Paint(opaque, 2, 2, [](int, int) { return RGB(0, 0, 0); });
    CRgnEx shape;
    shape.CreateFromBitmap(&opaque);
    // The shape holds a region first, so the calls below must clear it and not just leave it
    // unset.
    ASSERT_NE(shape.GetRegion(), nullptr);

    CBitmap empty;
    // The result is true even without a bitmap, so a caller learns from GetRegion, not from this
    // value, whether there is a shape.
    EXPECT_TRUE(shape.CreateFromBitmap(&empty));
    EXPECT_EQ(shape.GetRegion(), nullptr);
    EXPECT_TRUE(shape.CreateFromBitmap(nullptr));
    EXPECT_EQ(shape.GetRegion(), nullptr);
}

TEST(RgnEx, DetachHandsTheRegionOver) {
    CBitmap opaque;
    Paint(opaque, 4, 3, [](int, int) { return RGB(1, 2, 3); });
    CRgnEx shape;
    shape.CreateFromBitmap(&opaque);
    const std::optional<QRegion> taken = shape.Detach();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(*taken, QRegion(0, 0, 4, 3));
    // After the handover the object holds nothing, and the region lives on in the caller's copy.
    EXPECT_EQ(shape.GetRegion(), nullptr);
}

// Many rows with many runs, some rows repeated, so that the region is built in several blocks
// and blocks end inside rows.
TEST(RgnEx, ManyRunsGiveTheSameRegionAsQtsMask) {
    // A fixed seed gives the same picture on every run.
    std::mt19937 random(7);
    const int width = 301;
    const int height = 120;
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // Rows 3, 7, 11 and so on repeat the row before them, 30 of the 120.
        if (y % 4 == 3) {
            const QRgb* above = reinterpret_cast<const QRgb*>(picture.constScanLine(y - 1));
            std::copy(above, above + width, line);  // a row like the one above
            continue;
        }
        for (int x = 0; x < width; ++x)
            line[x] = random() % 3 == 0 ? ToQRgb(kMagenta) : qRgb(0, random() % 256, 10);
    }
    CBitmap bitmap;
    bitmap.Attach(picture);
    CRgnEx shape;
    shape.CreateFromBitmap(&bitmap);
    ASSERT_NE(shape.GetRegion(), nullptr);

    const QRegion expected(
        QBitmap::fromImage(picture.createMaskFromColor(ToQRgb(kMagenta), Qt::MaskInColor)));
    // Guards the test itself: with a simpler picture the region might fit into one block and the
    // joins would go untested.
    EXPECT_GT(expected.rectCount(), 2 * 2000);
    // Qt keeps repeated rows apart, so the two are compared as sets of pixels.
    EXPECT_TRUE((*shape.GetRegion() ^ expected).isEmpty());
    // Repeated rows are joined into taller rectangles here, so fewer are needed for the same
    // pixels.
    EXPECT_LT(shape.GetRegion()->rectCount(), expected.rectCount());
}

}  // namespace
