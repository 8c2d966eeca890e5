/*
 * Takes CBitmapEx from loading through cutting to drawing on a test canvas. The pictures are
 * mostly filled with colours worked out from their own coordinates, so a check recomputes the
 * colour of the source pixel it expects, and a shifted, flipped or badly scaled result cannot
 * match by chance. Files are written to the temporary folder, and the loading tests cover what the
 * bitmap holds after success, after failure and after its file has changed. The drawing tests also
 * look at the canvas around the picture, so that painting too much fails as well.
 */
#include "ui/draw/BitmapEx.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <functional>
#include <optional>

#include "tests/common/TestEnvironment.h"
#include "tests/ui/Canvas.h"
#include "tests/ui/HostileFiles.h"

namespace {

using namespace Ux;

// Every pixel tells where it came from.
COLORREF Coded(int x, int y) {
    // Red carries the column and green the row: (7, 5) gives RGB(80, 60, 50). Blue stays at 50, so
    // no coded pixel is black, the colour expected for what lies outside a source.
    return RGB(10 + x * 10, 10 + y * 10, 50);
}

TEST(BitmapEx, LoadsPicturesKeepingTheirPixels) {
    QImage picture(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            picture.setPixel(x, y, ToQRgb(Coded(x, y)));
    const QString folder = QDir::tempPath();
    for (const char* format : {"png", "bmp"}) {
        const QString path = folder + QStringLiteral("/picture.") + QLatin1String(format);
        ASSERT_TRUE(picture.save(path, format));
        CBitmapEx bitmap;
        ASSERT_TRUE(bitmap.LoadFromFile(path)) << format;
        EXPECT_EQ(bitmap.GetSize(), (SIZE{7, 5}));
        // (6, 4) is the last pixel of the 7 × 5 picture. The next check, (2, 1), would read row 3
        // if the rows came out upside down, as BMP files usually store them bottom row first.
        EXPECT_EQ(FromQRgb(bitmap.GetSafeHandle()->pixel(6, 4)), Coded(6, 4));
        EXPECT_EQ(FromQRgb(bitmap.GetSafeHandle()->pixel(2, 1)), Coded(2, 1));
    }
}

// The pixels are made when first wanted, from what was read at load: the file may be gone,
// or be another picture, by the time a window first shows them.
TEST(BitmapEx, APictureAndItsPieceOutliveTheirFile) {
    QImage picture(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, ToQRgb(Coded(x, y)));
    const QString path = QDir::tempPath() + QStringLiteral("/skin piece.png");
    ASSERT_TRUE(picture.save(path, "png"));
    CBitmapEx whole;
    ASSERT_TRUE(whole.LoadFromFile(path));
    CBitmapEx piece;
    // The rectangle covers columns 6 to 9 and rows 4 to 7 of an 8 × 6 picture, so only the top
    // left 2 × 2 of the piece has source pixels. It is cut before the test has asked for any pixel
    // of the whole.
    ASSERT_TRUE(piece.CopyFrom(&whole, RECT{6, 4, 10, 8}));
    // Another picture takes over the path while the first two bitmaps are still unread. Its pixels
    // are never set, so only its size is checked later.
    ASSERT_TRUE(QImage(2, 2, QImage::Format_RGB32).save(path, "png"));
    CBitmapEx kept;
    ASSERT_TRUE(kept.LoadFromFile(path));
    ASSERT_TRUE(QFile::remove(path));

    EXPECT_EQ(whole.GetSize(), (SIZE{8, 6}));
    EXPECT_EQ(piece.GetSize(), (SIZE{4, 4}));
    ASSERT_NE(piece.GetSafeHandle(), nullptr);
    // Piece (1, 1) is source (6 + 1, 4 + 1) = (7, 5), the last pixel there is. Piece (2, 1) would
    // be column 8, past the right edge, hence black.
    EXPECT_EQ(FromQRgb(piece.GetSafeHandle()->pixel(1, 1)), Coded(7, 5));
    EXPECT_EQ(FromQRgb(piece.GetSafeHandle()->pixel(2, 1)), RGB(0, 0, 0));
    EXPECT_EQ(FromQRgb(whole.GetSafeHandle()->pixel(3, 2)), Coded(3, 2));
    EXPECT_EQ(kept.GetSize(), (SIZE{2, 2}));
    // Detach hands the image over and leaves the bitmap empty.
    const QImage taken = kept.Detach();
    EXPECT_EQ(taken.size(), QSize(2, 2));
    EXPECT_FALSE(kept.HasBitmap());
}

TEST(BitmapEx, FailedLoadHoldsNoBitmap) {
    const QString folder = QDir::tempPath();
    testenv::writeFile(folder + QStringLiteral("/notes.png"), "not a picture");
    CBitmapEx bitmap;
    for (const QString& path :
         {folder + QStringLiteral("/missing.png"), folder + QStringLiteral("/notes.png"), folder}) {
        // A picture is put in before each load, so the checks below show that a failed load drops
        // the old one and does not merely leave an empty bitmap empty.
        bitmap.CreateBitmap(3, 3);
        EXPECT_FALSE(bitmap.LoadFromFile(path)) << path.toStdString();
        EXPECT_FALSE(bitmap.HasBitmap());
        EXPECT_EQ(bitmap.GetSize(), (SIZE{0, 0}));
    }
}

// Skins are made by hand: a PNG saved as .bmp, or a JPEG as .png, is still that picture.
TEST(BitmapEx, APictureIsDecodedByWhatItHoldsNotByItsName) {
    QImage picture(9, 4, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    const QString folder = QDir::tempPath();
    const struct {
        const char* format;
        const char* name;
    } cases[] = {{"png", "/picture-is-png.bmp"},
                 {"jpg", "/picture-is-jpeg.png"},
                 {"bmp", "/picture-is-bmp.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QLatin1String(c.name);
        // The format is given outright; without it Qt would choose the encoder by the file's
        // extension.
        ASSERT_TRUE(picture.save(path, c.format));
        CBitmapEx bitmap;
        ASSERT_TRUE(bitmap.LoadFromFile(path));
        EXPECT_EQ(bitmap.GetSize(), (SIZE{9, 4}));
        const QColor pixel = bitmap.GetSafeHandle()->pixelColor(4, 2);
        // JPEG is lossy, hence the margin of 8. Red is 30 here, so exchanged red and blue would
        // still fail.
        EXPECT_NEAR(pixel.blue(), 200, 8) << "the picture's own colour";
    }
}

// A picture that is a FIFO, a device or larger than any skin's is a missing one, read at once.
TEST(BitmapEx, FifosDevicesAndOversizePicturesAreMissingAndCostNoWait) {
    const QString path = QDir::tempPath() + QStringLiteral("/hostile.png");
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(2, 2, QImage::Format_RGB32).save(&buffer, "png");
    }
    // The same path is loaded on each call.
    testenv::forEachHostileFile(path, png, [&] {
        CBitmapEx bitmap;
        EXPECT_FALSE(bitmap.LoadFromFile(path));
        EXPECT_FALSE(bitmap.HasBitmap());
    });
}

TEST(BitmapEx, CopyFromCutsThePiece) {
    CBitmapEx source;
    Paint(source, 8, 6, Coded);
    CBitmapEx piece;
    // Right and bottom are exclusive: 5 − 2 = 3 columns and 3 − 1 = 2 rows.
    ASSERT_TRUE(piece.CopyFrom(&source, RECT{2, 1, 5, 3}));
    ASSERT_EQ(piece.GetSize(), (SIZE{3, 2}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(FromQRgb(piece.GetSafeHandle()->pixel(x, y)), Coded(x + 2, y + 1));

    // What lies outside the source comes out black.
    CBitmapEx edge;
    ASSERT_TRUE(edge.CopyFrom(&source, RECT{6, 4, 10, 8}));
    EXPECT_EQ(FromQRgb(edge.GetSafeHandle()->pixel(1, 1)), Coded(7, 5));
    EXPECT_EQ(FromQRgb(edge.GetSafeHandle()->pixel(2, 1)), RGB(0, 0, 0));
    EXPECT_EQ(FromQRgb(edge.GetSafeHandle()->pixel(0, 2)), RGB(0, 0, 0));
}

TEST(BitmapEx, CopyFromNothingLeavesTheBitmapAsItWas) {
    CBitmapEx kept;
    Paint(kept, 2, 2, Coded);
    CBitmapEx empty;
    // Three refusals: a source without a bitmap, no source at all, and a rectangle of no width
    // (left and right both 1).
    EXPECT_FALSE(kept.CopyFrom(&empty, RECT{0, 0, 1, 1}));
    EXPECT_FALSE(kept.CopyFrom(nullptr, RECT{0, 0, 1, 1}));
    EXPECT_FALSE(kept.CopyFrom(&kept, RECT{1, 1, 1, 2}));
    EXPECT_EQ(kept.GetSize(), (SIZE{2, 2}));
    EXPECT_EQ(FromQRgb(kept.GetSafeHandle()->pixel(1, 1)), Coded(1, 1));
}

TEST(BitmapEx, DrawWithSourceSizeZeroCopiesTheTopLeftPieceUnscaled) {
    CBitmapEx bitmap;
    Paint(bitmap, 8, 8, Coded);
    Canvas canvas(10, 10, kGrey);
    // The destination is 4 × 3 at (1, 2), so its exclusive corner is (5, 5). Canvas (4, 4) shows
    // source (3, 2).
    bitmap.Draw(&canvas.dc, 1, 2, 4, 3, 0, 0);
    EXPECT_EQ(canvas.PixelsNotOf(kGrey), Area(1, 2, 5, 5));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(canvas.At(1 + x, 2 + y), Coded(x, y));
}

TEST(BitmapEx, DrawWithHalfTheDestinationSizeDoublesThePicture) {
    CBitmapEx bitmap;
    Paint(bitmap, 8, 8, Coded);
    Canvas canvas(10, 10, kGrey);
    // A 4 × 3 source over 8 × 6 makes each pixel a 2 × 2 block without blending: canvas (5, 3)
    // shows source (2, 1).
    bitmap.Draw(&canvas.dc, 0, 0, 8, 6, 4, 3);
    EXPECT_EQ(canvas.PixelsNotOf(kGrey), Area(0, 0, 8, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(canvas.At(x, y), Coded(x / 2, y / 2)) << x << "," << y;
    // The stretch mode is put back.
    EXPECT_EQ(canvas.dc.GetStretchBltMode(), BLACKONWHITE);

    CBitmapEx none;
    Canvas untouched(4, 4, kGrey);
    none.Draw(&untouched.dc, 0, 0, 4, 4);
    EXPECT_EQ(untouched.PixelsNotOf(kGrey), Pixels{});
}

// A strip of four 5 × 4 cells; cell n is coded by its own colours with a magenta diagonal.
COLORREF StripPixel(int x, int y) {
    const int cell = x / 5;
    const int cx = x % 5;
    if (cx == y)
        return kMagenta;
    // The step of 40 between cells is larger than the greatest cx, 4, so no two cells share a
    // colour: x 11, y 0 is cell 2, cx 1, RGB(81, 20, 90).
    return RGB(40 * cell + cx, 20 + y, 90);
}

TEST(BitmapEx, DrawTransparentDrawsTheThirdCellAroundItsMagenta) {
    CBitmapEx strip;
    Paint(strip, 20, 4, StripPixel);
    Canvas canvas(10, 8, kGrey);
    strip.DrawTransparent(&canvas.dc, 3, 2, 5, 4, 2 * 5, 0, 0, 0, kMagenta);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const COLORREF expected = x == y ? kGrey : StripPixel(10 + x, y);
            EXPECT_EQ(canvas.At(3 + x, 2 + y), expected) << x << "," << y;
        }
    }
    // Four holes, not five: the cell is 5 wide but 4 high, so its last column has no magenta.
    EXPECT_EQ(canvas.PixelsNotOf(kGrey),
              Without(Area(3, 2, 8, 6), {{3, 2}, {4, 3}, {5, 4}, {6, 5}}));

    // Stretched, the magenta doubles with the rest.
    Canvas stretched(10, 8, kGrey);
    // The 5 × 4 cell at x 10 is drawn at twice its size. Canvas (2, 0) comes from strip (11, 0),
    // (9, 7) from (14, 3), and (7, 7) from the magenta at (13, 3).
    strip.DrawTransparent(&stretched.dc, 0, 0, 10, 8, 10, 0, 5, 4, kMagenta);
    EXPECT_EQ(stretched.At(0, 0), kGrey);
    EXPECT_EQ(stretched.At(1, 1), kGrey);
    EXPECT_EQ(stretched.At(2, 0), StripPixel(11, 0));
    EXPECT_EQ(stretched.At(7, 7), kGrey);
    EXPECT_EQ(stretched.At(9, 7), StripPixel(14, 3));
}

}  // namespace
