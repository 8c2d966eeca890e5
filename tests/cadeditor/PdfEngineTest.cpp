// The PDF paint engine read back as a member's reader shows it: what poppler's pdftoppm
// renders and pdftotext extracts for each thing painted, a drawing's page against its paper
// render on screen, labels by the thousand staying text, and a failed write reported.

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include <QSet>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>

#include "cadeditor/output/PaintOrder.h"
#include "cadeditor/output/PdfExporter.h"
#include "cadeditor/output/PdfPaintDevice.h"
#include "cadeditor/output/SheetPainter.h"
#include "cadeditor/view/DrawingRenderer.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/ToolOutput.h"

using namespace fixtures;

namespace {

// Device units per inch. A point is 1200 / 72 = 16.667 units, the factor behind the coordinates
// and pen widths of the painted cases.
constexpr int kResolution = 1200;
constexpr double kUnitsPerPoint = kResolution / 72.0;

QString path(const QString& name) {
    return QDir(testenv::root()).filePath(name);
}

// Pages count from 1. With -singlefile pdftoppm writes exactly prefix.png, with no page number
// added, so the name can be known beforehand. If nothing was rendered the image is null, which the
// callers catch by its size or by isNull. RGB32 gives the callers one pixel format to compare.
QImage renderPage(const QString& pdf, int page, int dpi) {
    const QString prefix = path(QStringLiteral("render-%1").arg(page));
    testenv::toolOutput(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
         QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
         QString::number(page), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Every deflated stream of a file, inflated and joined: the pages' operators among them.
QByteArray inflatedStreams(const QByteArray& pdf) {
    QByteArray all;
    // The search text also matches the tail of "endstream\n"; the check for "end" just before the
    // match skips those. The data begins 7 bytes on, after "stream\n".
    for (qsizetype at = pdf.indexOf("stream\n"); at >= 0; at = pdf.indexOf("stream\n", at + 1)) {
        const qsizetype start = at + 7, end = pdf.indexOf("\nendstream", start);
        if (end < 0 || pdf.mid(at - 3, 3) == "end")
            continue;
        // Room for 16 MiB of inflated data. A stream that is larger, or that is not zlib data,
        // makes uncompress fail and is left out of the result without an error.
        QByteArray out(16 << 20, '\0');
        uLongf size = static_cast<uLongf>(out.size());
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(pdf.constData() + start),
                       static_cast<uLong>(end - start)) == Z_OK)
            all += out.left(static_cast<qsizetype>(size));
    }
    return all;
}

// Pixels of a row or column darker than mid-grey.
int darkAlongColumn(const QImage& page, int x) {
    // Walks down one column and counts its dark pixels, so for a horizontal line it gives the
    // thickness in pixels.
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        n += qGray(page.pixel(x, y)) < 128;
    return n;
}

// Counts the changes from ink to paper along a row. The blank after the last dash counts too,
// while ink that reaches the right edge adds nothing, so n separate dashes with paper after them
// give n.
int gapsAlongRow(const QImage& page, int y) {
    int gaps = 0;
    bool inInk = false;
    for (int x = 0; x < page.width(); ++x) {
        const bool ink = qGray(page.pixel(x, y)) < 128;
        gaps += inInk && !ink;
        inInk = ink;
    }
    return gaps;
}

// Painting and checking are separate functions because the whole PDF is written before any page is
// read back. check gets its own page at 72 dpi, where a pixel is a point, and that page's
// extracted text.
struct Case {
    const char* what;
    std::function<void(QPainter&)> paint;
    std::function<void(const QImage& page, const QString& text)> check;
};

// Points of a 200 x 200 point page, in device units.
QPointF at(double x, double y) {
    return {x * kUnitsPerPoint, y * kUnitsPerPoint};
}

}  // namespace

// Paints one page per case into a single PDF, closes it, looks at the file as a whole with
// poppler's tools, and then renders and extracts page by page. A new case needs only an entry in
// the table, unless it adds an image or a font: the whole-file checks count images and name faces.
TEST(cadPdfEngine, WhatIsPaintedIsWhatTheReaderShows) {
    // Device units per millimetre, 1200 / 25.4 = 47.24, so the 2 mm pen is about 94.5 units wide.
    const double mm = kResolution / 25.4;
    const std::vector<Case> cases = {
        {"a pen 2 mm wide is that wide",
         [&](QPainter& p) {
             QPen pen(Qt::black, 2 * mm);
             pen.setCosmetic(true);
             p.setPen(pen);
             p.drawLine(at(10, 100), at(190, 100));
         },
         [](const QImage& page, const QString&) {
             // 2 mm is 5.7 points, a pixel each at 72 dpi.
             EXPECT_GE(darkAlongColumn(page, 100), 5);
             EXPECT_LE(darkAlongColumn(page, 100), 7);
         }},
        {"a dashed pen is dashed, in vector",
         [](QPainter& p) {
             // Qt measures a dash pattern in pen widths, and DashLine is 4 on and 2 off, so a 2
             // point pen gives the 8 and 4 points.
             QPen pen(Qt::black, kUnitsPerPoint * 2, Qt::DashLine);  // dashes 8 pt, gaps 4 pt
             pen.setCosmetic(true);
             // Qt's default square cap would lengthen the dashes at both ends and narrow the gaps.
             pen.setCapStyle(Qt::FlatCap);
             p.setPen(pen);
             p.drawLine(at(10, 100), at(190, 100));
         },
         [](const QImage& page, const QString&) {
             // The line is 180 points long and a dash with its gap takes 12, which makes 15
             // dashes; the range leaves room for the rasteriser's edges.
             EXPECT_GE(gapsAlongRow(page, 100), 13);
             EXPECT_LE(gapsAlongRow(page, 100), 16);
         }},
        {"a translucent fill blends with the paper",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0, 0, 0, 89));
             p.drawRect(QRectF(at(50, 50), at(150, 150)));
         },
         [](const QImage& page, const QString&) {
             // Black at alpha 89 covers 89 / 255 = 35% of white, and 255 x 0.65 is about 166. The
             // second pixel lies outside the rectangle and must stay pure paper.
             EXPECT_NEAR(qGray(page.pixel(100, 100)), 166, 8);
             EXPECT_EQ(qGray(page.pixel(20, 20)), 255);
         }},
        {"a clip keeps what lies inside it",
         [](QPainter& p) {
             // The clip is the left half of the page and the fill is the whole page, so black at x
             // = 150 would mean the clip was lost.
             p.setClipRect(QRectF(at(0, 0), at(100, 200)));
             p.fillRect(QRectF(at(0, 0), at(200, 200)), Qt::black);
         },
         [](const QImage& page, const QString&) {
             EXPECT_LT(qGray(page.pixel(50, 100)), 20);
             EXPECT_EQ(qGray(page.pixel(150, 100)), 255);
         }},
        {"a pen that is not cosmetic grows with the painter's scale",
         [](QPainter& p) {
             // Scale 2 turns the 6 point pen into 12 points and moves the line from y = 50 to y =
             // 100, the row the column count crosses.
             p.scale(2, 2);
             p.setPen(QPen(Qt::black, 6 * kUnitsPerPoint));  // 12 points on the page
             p.drawLine(at(5, 50), at(95, 50));
         },
         [](const QImage& page, const QString&) {
             EXPECT_GE(darkAlongColumn(page, 100), 11);
             EXPECT_LE(darkAlongColumn(page, 100), 13);
         }},
        {"an odd-even path leaves its hole",
         [](QPainter& p) {
             // Both rectangles run the same way round, so a winding fill would cover the centre as
             // well. Under the odd-even rule the centre lies inside two outlines and stays paper.
             QPainterPath ring;
             ring.addRect(QRectF(at(40, 40), at(160, 160)));
             ring.addRect(QRectF(at(80, 80), at(120, 120)));
             ring.setFillRule(Qt::OddEvenFill);
             p.fillPath(ring, Qt::black);
         },
         [](const QImage& page, const QString&) {
             EXPECT_LT(qGray(page.pixel(60, 100)), 20);
             EXPECT_EQ(qGray(page.pixel(100, 100)), 255);
         }},
        {"an image is an image, where it was drawn",
         [](QPainter& p) {
             // One flat colour, so enlarging 4 x 4 pixels to 100 points cannot blend anything, and
             // the check can ask for the exact red.
             QImage red(4, 4, QImage::Format_RGB32);
             red.fill(Qt::red);
             p.drawImage(QRectF(at(50, 50), at(150, 150)), red);
         },
         [](const QImage& page, const QString&) {
             EXPECT_EQ(page.pixel(100, 100), qRgb(255, 0, 0));
             EXPECT_EQ(page.pixel(30, 100), qRgb(255, 255, 255));
         }},
        {"text is text, Hangul too, upright and turned",
         [](QPainter& p) {
             QFont font(QStringLiteral("NanumBarunGothic"));
             // Font sizes are set in pixels, which here are device units: 20 points become 333
             // after the cut to an integer.
             font.setPixelSize(static_cast<int>(20 * kUnitsPerPoint));
             p.setFont(font);
             p.setPen(Qt::black);
             p.drawText(at(20, 60), QStringLiteral("Ground floor 평면도"));
             // Translating first puts the turning point at (150, 190); after the -90 degree turn
             // the text drawn at the origin runs up the page from there.
             p.translate(at(150, 190));
             p.rotate(-90);
             p.drawText(QPointF(0, 0), QStringLiteral("Section A"));
         },
         [](const QImage&, const QString& text) {
             EXPECT_TRUE(text.contains(QStringLiteral("Ground floor 평면도")))
                 << text.toStdString();
             EXPECT_TRUE(text.contains(QStringLiteral("Section A"))) << text.toStdString();
         }},
        {"a face of CFF outlines is embedded as TrueType glyphs, and reads as text",
         [](QPainter& p) {
             QFont font(QStringLiteral("C059"));  // fonts-urw-base35's OpenType (CFF) serif
             font.setPixelSize(static_cast<int>(30 * kUnitsPerPoint));
             p.setFont(font);
             p.setPen(Qt::black);
             p.drawText(at(20, 100), QStringLiteral("Serif 12"));
         },
         [](const QImage& page, const QString& text) {
             EXPECT_TRUE(text.contains(QStringLiteral("Serif 12"))) << text.toStdString();
             int ink = 0;
             // A box around the line of text whose baseline is at y = 100. Extracted text alone
             // would not prove that the glyphs' outlines were drawn, so dark pixels are counted as
             // well.
             for (int y = 75; y < 105; ++y)
                 for (int x = 20; x < 180; ++x)
                     ink += qGray(page.pixel(x, y)) < 128;
             EXPECT_GT(ink, 300) << "its glyphs are drawn";
         }},
        {"a text that needs shaping reads as it was written",
         [](QPainter& p) {
             QFont font(QStringLiteral("NanumBarunGothic"));
             font.setPixelSize(static_cast<int>(20 * kUnitsPerPoint));
             p.setFont(font);
             p.setPen(Qt::black);
             // The accents are combining characters after their letters, which forces the shaper
             // to place or compose glyphs instead of mapping one character to one glyph.
             p.drawText(at(20, 100), QStringLiteral("Cafe\u0301 noe\u0308l"));
         },
         [](const QImage& page, const QString& text) {
             // An extractor may give the accented letters composed or decomposed; both become the
             // same text in normal form C.
             EXPECT_TRUE(text.normalized(QString::NormalizationForm_C)
                             .contains(QStringLiteral("Café noël")))
                 << text.toStdString();
             int ink = 0;
             for (int y = 80; y < 105; ++y)
                 for (int x = 20; x < 180; ++x)
                     ink += qGray(page.pixel(x, y)) < 128;
             EXPECT_GT(ink, 300) << "its glyphs are drawn";
         }},
        {"points are dots of the pen's width",
         [](QPainter& p) {
             QPen pen(Qt::black, 4 * kUnitsPerPoint);
             pen.setCosmetic(true);
             p.setPen(pen);
             // The pixels tested lie at the dots' centres, well inside a width of 4 points. The
             // point midway between them shows that the dots are not joined by a line.
             const QPointF dots[] = {at(50, 50), at(150, 150)};
             p.drawPoints(dots, 2);
         },
         [](const QImage& page, const QString&) {
             EXPECT_LT(qGray(page.pixel(50, 50)), 60);
             EXPECT_LT(qGray(page.pixel(150, 150)), 60);
             EXPECT_EQ(qGray(page.pixel(100, 100)), 255);
         }},
    };

    const QString pdf = path(QStringLiteral("painted.pdf"));
    {
        // The size is in points and the last argument is the resolution in units per inch. The
        // block closes painter and device before the tools open the file.
        cad::pdf::PdfPaintDevice device(pdf, QSizeF(200, 200), kResolution);
        ASSERT_TRUE(device.isOpen());
        QPainter painter(&device);
        for (size_t i = 0; i < cases.size(); ++i) {
            // The device opens with its first page ready, so a page is added before each case but
            // the first. Case i thus lands on page i + 1.
            if (i > 0)
                device.newPage();
            // Keeps a case's pen, clip, font and transform from reaching the pages after it.
            painter.save();
            cases[i].paint(painter);
            painter.restore();
        }
        // The painter has to end before the device is finished, and finish() is what tells whether
        // the file was written.
        ASSERT_TRUE(painter.end());
        cad::pdf::PdfFile::Info info;
        info.title = QStringLiteral("painted");
        ASSERT_TRUE(device.finish(info));
    }
    const QString info = testenv::toolOutput(QStringLiteral("pdfinfo"), {pdf});
    // One page per case; a missing or extra newPage would pair later checks with the wrong pages.
    EXPECT_TRUE(
        info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(cases.size()))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+200 x 200 pts"))));
    // The texts' faces: embedded, subsets, with maps back to Unicode.
    const QString fonts = testenv::toolOutput(QStringLiteral("pdffonts"), {pdf});
    // The + follows the tag that marks a subset font. The three "yes" columns of pdffonts are
    // embedded, subset and Unicode map, and the type column shows TrueType for the CFF face too.
    for (const char* face : {"NanumBarunGothic", "C059-Roman"})
        EXPECT_TRUE(fonts.contains(QRegularExpression(
            QStringLiteral("\\+%1\\s+CID TrueType\\s+Identity-H\\s+yes\\s+yes\\s+yes")
                .arg(QLatin1String(face)))))
            << face << "\n"
            << fonts.toStdString();
    // The one image, and dashes as a dash array rather than pieces.
    const QStringList images =
        testenv::toolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
            .split('\n', Qt::SkipEmptyParts);
    // pdfimages prints two heading lines before its rows, so three lines mean a single image. A
    // case that fell back to painting as a bitmap would add a row.
    EXPECT_EQ(images.size(), 3) << images.join('\n').toStdString();
    // The pen's 8 and 4 points in device units: 8 x 16.667 = 133.333 and 4 x 16.667 = 66.667, with
    // phase 0.
    EXPECT_TRUE(inflatedStreams(testenv::readFile(pdf)).contains("[133.333 66.667] 0 d"));

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const int page = static_cast<int>(i) + 1;
        // At 72 dpi the 200 point page is 200 pixels wide, so the checks use the same numbers as
        // at().
        const QImage image = renderPage(pdf, page, 72);
        ASSERT_EQ(image.size(), QSize(200, 200));
        const QString text =
            testenv::toolOutput(QStringLiteral("pdftotext"),
                                {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                 QString::number(page), pdf, QStringLiteral("-")});
        // simplified() turns line breaks and runs of blanks into single spaces, so a check does
        // not depend on how pdftotext laid out the page.
        cases[i].check(image, text.simplified());
    }
}

namespace {

// A plan of walls, a round column, arcs, a hatch, a dashed axis and texts of several
// justifications, styles and colours.
std::string plan() {
    Drawing d;
    // Must agree with the code page that the Hangul label below is encoded in, or the label would
    // be read as other characters.
    d.codePage = "ANSI_949";
    d.layers = layer("WALLS", 1) + layer("AXIS", 5, "DASHED");
    // The walls are a closed 200 x 120 outline with lineweight code 70, which DXF counts in
    // hundredths of a millimetre: 0.70 mm. The axis runs from -10 to 210, so the drawing's extents
    // are wider than the walls.
    d.entities =
        groups({{0, "LWPOLYLINE"},
                {8, "WALLS"},
                {370, "70"},
                {90, "4"},
                {70, "1"},
                {10, "0"},
                {20, "0"},
                {10, "200"},
                {20, "0"},
                {10, "200"},
                {20, "120"},
                {10, "0"},
                {20, "120"}}) +
        groups({{0, "LINE"}, {8, "AXIS"}, {10, "-10"}, {20, "60"}, {11, "210"}, {21, "60"}}) +
        groups({{0, "CIRCLE"}, {8, "0"}, {10, "100"}, {20, "60"}, {40, "12"}}) +
        groups({{0, "ARC"}, {8, "0"}, {10, "40"}, {20, "0"}, {40, "30"}, {50, "0"}, {51, "90"}}) +
        groups({{0, "HATCH"},
                {8, "WALLS"},
                {2, "SOLID"},
                {70, "1"},
                {91, "1"},
                {92, "2"},
                {72, "0"},
                {73, "1"},
                {93, "4"},
                {10, "150"},
                {20, "90"},
                {10, "190"},
                {20, "90"},
                {10, "190"},
                {20, "110"},
                {10, "150"},
                {20, "110"},
                {97, "0"},
                {75, "1"}}) +
        groups({{0, "TEXT"}, {8, "0"}, {10, "10"}, {20, "95"}, {40, "10"}, {1, "Ground floor"}}) +
        groups({{0, "TEXT"},
                {8, "WALLS"},
                {10, "10"},
                {20, "20"},
                {40, "12"},
                {1, encoded("평면도 1층", "CP949")}}) +
        groups({{0, "TEXT"},
                {8, "0"},
                {10, "100"},
                {20, "30"},
                {40, "8"},
                {1, "Centred"},
                {72, "1"},
                {11, "100"},
                {21, "30"}}) +
        groups(
            {{0, "TEXT"}, {8, "0"}, {10, "190"}, {20, "75"}, {40, "6"}, {50, "30"}, {1, "Turned"}});
    return d.build();
}

// The drawing's page as a member sees it on screen in paper colours: the renderer into an
// image of the page's size.
QImage paperRender(const cad::Document& document, QSize pixels, double dpi) {
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const double unit = dpi / 72.0;
    // A margin of 3% on a 1024 point page is 30.72 points a side. At 100 dpi a point is 1.389
    // pixels, so the margin is about 42.7 pixels. The target has to match the exported page's
    // layout, or the two renders would be shifted against each other.
    const double margin = 1024 * 0.03;
    const QRectF target(margin * unit, margin * unit, (1024 - 2 * margin) * unit,
                        (1024 - 2 * margin) * unit);
    // dpi / 25.4 is pixels per millimetre, 3.94 at 100 dpi, which ties lineweights given in
    // millimetres to the same physical size as on the page.
    cad::paintSheet(painter, document, {-1, cad::sheetExtents(document, -1), target, {}},
                    dpi / 25.4);
    return image;
}

}  // namespace

// Loads the plan, exports it through the editor's own command, and compares poppler's render of
// the page with a QPainter render of the same document, pixel by pixel in both directions.
TEST(cadPdfEngine, ThePageLooksAsTheDrawingDoesOnScreen) {
    cad::CadEditor editor;
    editor.ProcessXML(harness::load(writeTemporary(QStringLiteral("look.dxf"), plan())));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    const QString pdf = path(QStringLiteral("look.pdf"));
    editor.ProcessXML(harness::savePdf(pdf, 1));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    const int dpi = 100;
    const QImage page = renderPage(pdf, 1, dpi);
    // Made in the size of the rendered page, since the comparison reads both images at the same
    // coordinates.
    const QImage screen = paperRender(editor.document(), page.size(), dpi);
    ASSERT_FALSE(page.isNull());
    // Ink of one render with none of the other within two pixels, either way: the two
    // rasterisers place edges apart by a pixel at most.
    auto strays = [](const QImage& from, const QImage& to, int* ink) {
        int stray = 0;
        // The two-pixel border is left out so that the 5 x 5 search around a pixel stays inside
        // the image.
        for (int y = 2; y + 2 < from.height(); ++y)
            for (int x = 2; x + 2 < from.width(); ++x) {
                // Two thresholds on purpose: a pixel must be darker than 160 to need a partner,
                // but anything under 224 will do as one. A thin line drawn at grey 100 here and
                // spread to grey 200 there still matches.
                if (qGray(from.pixel(x, y)) >= 160)
                    continue;
                ++*ink;
                bool near = false;
                for (int dy = -2; dy <= 2 && !near; ++dy)
                    for (int dx = -2; dx <= 2 && !near; ++dx)
                        near = qGray(to.pixel(x + dx, y + dy)) < 224;
                stray += !near;
            }
        return stray;
    };
    int pageInk = 0, screenInk = 0;
    // Ink the page has too much shows up in the first count, ink it lacks in the second; one
    // direction alone would miss the other kind of error.
    const int pageStrays = strays(page, screen, &pageInk);
    const int screenStrays = strays(screen, page, &screenInk);
    // Two blank images would have no strays at all, so the comparison needs proof of ink first.
    ASSERT_GT(screenInk, 5000) << "the drawing fills the page";
    // At most about half a percent may stray: with 5000 dark pixels the count must stay under 25.
    EXPECT_LT(pageStrays, pageInk / 200) << pageStrays << " of " << pageInk << " pixels";
    EXPECT_LT(screenStrays, screenInk / 200) << screenStrays << " of " << screenInk << " pixels";
    const QString text =
        testenv::toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    // (pdftotext reads a text turned by 30 degrees letter by letter, as it did before.)
    for (const char* label : {"Ground floor", "평면도 1층", "Centred"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(label)))
            << label << " in " << text.toStdString();
}

// The texts the export writes itself stand where DrawingRenderer puts them through QPainter:
// the same glyphs, within half a device unit (1/2400 inch; a glyph from a fallback face
// follows the advances of the one before, which Qt rounds).
TEST(cadPdfEngine, PlainTextsStandWhereTheRendererPutsThem) {
    // Writes one drawing to two PDFs, once by paintSheet and once by sending the entities through
    // DrawingRenderer, and then compares the text operators in the two content streams.
    Drawing d;
    d.codePage = "ANSI_949";
    d.layers = layer("NOTES", 3);
    // A long diagonal that sets most of the drawing's extents, so the twelve texts stand inside a
    // known area.
    d.entities = groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "300"}, {21, "200"}});
    const char* texts[] = {"A-101", "평면도", "Level 2 (+3.50)", "%%c250"};
    // The text and its vertical justification both follow i % 4, so a label keeps its
    // justification and comes back three times with a larger height, from 2 up to 13 units. Layers
    // alternate, which makes the fill colour change between texts.
    for (int i = 0; i < 12; ++i)
        d.entities += groups({{0, "TEXT"},
                              {8, i % 2 ? "NOTES" : "0"},
                              {10, std::to_string(10 + 20 * i)},
                              {20, std::to_string(15 * i)},
                              {40, std::to_string(2 + i)},
                              {1, encoded(texts[i % 4], "CP949")},
                              {73, std::to_string(i % 4)},  // baseline, bottom, middle, top
                              {11, std::to_string(10 + 20 * i)},
                              {21, std::to_string(15 * i)}});
    cad::CadEditor editor;
    editor.ProcessXML(harness::load(writeTemporary(QStringLiteral("texts.dxf"), d.build())));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    const cad::Document& document = editor.document();

    const QString direct = path(QStringLiteral("texts-direct.pdf"));
    const QString rendered = path(QStringLiteral("texts-rendered.pdf"));
    const double unit = kResolution / 72.0;
    // 30 points are 500 device units and 960 points are 16000, centred on the 1024 point page
    // horizontally and vertically but for 4 points. Both files share this target and the same
    // extents.
    const QRectF target(30 * unit, 30 * unit, 960 * unit, 960 * unit);
    const cad::Box world = cad::sheetExtents(document, -1);
    for (const QString& file : {direct, rendered}) {
        cad::pdf::PdfPaintDevice device(file, QSizeF(1024, 1024), kResolution);
        QPainter painter(&device);
        if (file == direct) {
            // The trailing true is an argument that paperRender leaves at its default; it is what
            // sets this file apart from a plain paint of the sheet.
            cad::paintSheet(painter, document, {-1, world, target, {}}, kResolution / 25.4, {},
                            true);
        } else {
            // What paintSheet does, every entity through the renderer.
            const QRectF area = cad::fittedRect(world, target);
            // The smaller ratio keeps the whole drawing inside the area without distorting it.
            const double scale =
                std::min(area.width() / world.width(), area.height() / world.height());
            // Drawing y runs up and device y runs down, hence the negative scale. World (minX,
            // maxY) lands on the area's top left corner, and a point y units below maxY lands y x
            // scale further down.
            const QTransform toDevice(scale, 0, 0, -scale, area.left() - world.minX * scale,
                                      area.top() + world.maxY * scale);
            painter.setClipRect(target.adjusted(-1, -1, 1, 1));
            painter.setRenderHint(QPainter::Antialiasing, true);
            // These settings have to stay equal to the ones paintSheet uses; otherwise the
            // comparison would measure the options and not the placing of the texts.
            cad::RenderOptions options;
            options.background = Qt::white;
            options.pixelsPerMillimetre = kResolution / 25.4;
            options.minimumLineweightMm = 0.13;
            options.wholeDeviceUnits = true;
            cad::DrawingRenderer renderer(document, painter, toDevice, options);
            for (const cad::Entity* e : cad::paintOrder(document, document.modelSpace()))
                renderer.draw(*e);
            renderer.finish();
        }
        ASSERT_TRUE(painter.end());
        ASSERT_TRUE(device.finish({}));
    }
    // Each text's position (Tm, or Td from the one before) and glyphs, in order.
    auto shown = [](const QString& file) {
        const QByteArray content = inflatedStreams(testenv::readFile(file));
        // Three kinds of match: a position followed by its glyphs, a font selection, and a fill
        // colour. For Tm the two numbers taken are the last of the matrix, its translation.
        static const QRegularExpression op(
            QStringLiteral("(-?[\\d.]+) (-?[\\d.]+) (Tm|Td)\\n(<[0-9A-F]+>Tj|\\[[^\\]]*\\]TJ)|"
                           "(/F\\d+ [\\d.]+ Tf)|(\\S+ \\S+ \\S+ rg)"));
        QStringList out;
        double x = 0, y = 0;
        for (const auto& m : op.globalMatch(QString::fromLatin1(content))) {
            // Fonts and colours are kept as written, in their place between the glyph runs, so a
            // wrong font or colour, or a changed order, shows up as a difference.
            if (!m.captured(5).isEmpty() || !m.captured(6).isEmpty()) {
                out << (m.captured(5) + m.captured(6));
                continue;
            }
            const double a = m.captured(1).toDouble(), b = m.captured(2).toDouble();
            // Tm sets the position outright, while Td moves from the one before in text space,
            // where y runs the other way, so its y is subtracted. After Tm at 100 200, a Td of 30
            // 5 gives 130 and 195.
            if (m.captured(3) == QLatin1String("Tm")) {
                x = a;
                y = b;
            } else {
                x += a;
                y -= b;
            }
            // Written as x|y|glyphs. arg() keeps six significant digits, so a coordinate of five
            // digits before the point still has one decimal, finer than the tolerance of half a
            // unit.
            out << QStringLiteral("%1|%2|%3").arg(x).arg(y).arg(m.captured(4));
        }
        return out;
    };
    const QStringList a = shown(direct), b = shown(rendered);
    // The lists are compared index by index, so they must be equally long before the loop.
    ASSERT_EQ(a.size(), b.size()) << a.join('\n').toStdString() << "\n--\n"
                                  << b.join('\n').toStdString();
    int glyphRuns = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QStringList pa = a[i].split('|'), pb = b[i].split('|');
        // Font and colour entries contain no bar and do not split into three; they must be equal
        // as text.
        if (pa.size() != 3 || pb.size() != 3) {
            EXPECT_EQ(a[i], b[i]);
            continue;
        }
        ++glyphRuns;
        EXPECT_EQ(pa[2], pb[2]) << "glyphs of text " << i;
        EXPECT_NEAR(pa[0].toDouble(), pb[0].toDouble(), 0.5) << "x of text " << i;
        EXPECT_NEAR(pa[1].toDouble(), pb[1].toDouble(), 0.5) << "y of text " << i;
    }
    // Without this, an expression that matched nothing would leave two empty lists and a passing
    // test. There may be more than twelve runs, since one text can be written in several pieces.
    EXPECT_GE(glyphRuns, 12);
}

// Twenty thousand labels are twenty thousand texts that pdftotext finds. (Its extraction
// drops characters smaller than 3 points past the 50 000th on a page, whatever the PDF holds,
// so the labels here are larger than that.)
TEST(cadPdfEngine, TwentyThousandLabelsAreAllText) {
    cad::Document document;
    cad::EntityList entities;
    for (int i = 0; i < 20000; ++i) {
        auto text = std::make_unique<cad::TextEntity>();
        // A grid of 100 columns and 200 rows: label 12345 is in column 45 of row 123, at (4500,
        // 6150).
        text->position = {static_cast<double>(i % 100) * 100.0,
                          static_cast<double>(i / 100) * 50.0};
        text->height = 12;
        text->text = QStringLiteral("L%1").arg(i);
        entities.push_back(std::move(text));
    }
    // The entities are moved into the document, so the list is not to be used afterwards.
    document.insertEntities(std::move(entities));
    cad::ExportParams params;
    params.fileName = path(QStringLiteral("labels.pdf"));
    // A page side of 14400 points for a grid about 10 000 units wide keeps the labels, 12 units
    // high, clear of the 3 point limit.
    params.pageWidth = params.pageHeight = 14400;
    QString error;
    ASSERT_TRUE(cad::PdfExporter::exportFile(document, params, -1, &error)) << error.toStdString();
    // In the content's order: laying out 20 000 scattered words takes pdftotext ten seconds.
    const QStringList words =
        testenv::toolOutput(QStringLiteral("pdftotext"),
                            {QStringLiteral("-raw"), params.fileName, QStringLiteral("-")})
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // A set makes the 20 000 lookups cheap, and whole words are compared, so L1 is not counted as
    // found because L10 is there.
    QSet<QString> labels(words.begin(), words.end());
    int found = 0;
    for (int i = 0; i < 20000; ++i)
        found += labels.contains(QStringLiteral("L%1").arg(i));
    EXPECT_EQ(found, 20000);
}

TEST(cadPdfEngine, AFileThatCannotBeWrittenIsAFailure) {
    // The device opens, every write is refused: the outcome says so.
    cad::pdf::PdfPaintDevice device(QStringLiteral("/dev/full"), QSizeF(200, 200), kResolution);
    // /dev/full is a Linux device that can be opened but answers writes with "no space left", so
    // the open must succeed for the test to reach the write failure.
    ASSERT_TRUE(device.isOpen());
    QPainter painter(&device);
    painter.drawLine(at(10, 10), at(190, 190));
    painter.end();
    // The result of painter.end() is not looked at: the promise tested is that finish() reports
    // the failed write.
    EXPECT_FALSE(device.finish({}));
}
