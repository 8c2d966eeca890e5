// Line types as the member sees them: dashes of the pattern's lengths at the drawing's, the
// entity's and the viewport's scales, lines that start and end with a dash, polylines whose
// pattern starts again at each vertex or runs on round them, the pattern through layers and
// blocks, the texts and shapes of complex line types, new entities taking the drawing's
// settings, and dashes on a PDF page as vector strokes.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>

#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/view/CadView.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/cadeditor/ToolDriver.h"
#include "tests/common/TestEnvironment.h"

using namespace fixtures;
using cad::Point2;

namespace {

constexpr int kWidth = 400, kHeight = 200;

struct InkRun {
    bool ink;
    int length;
};

// Ink and gaps along a row of a black frame (a pixel above or below counts), left to right.
std::vector<InkRun> runsAlong(const QImage& image, int y, int from = 0, int to = kWidth) {
    std::vector<InkRun> runs;
    for (int x = from; x < to; ++x) {
        bool ink = false;
        for (int dy = -1; dy <= 1; ++dy)
            ink = ink || qGray(image.pixel(x, y + dy)) > 100;
        if (runs.empty() || runs.back().ink != ink)
            runs.push_back({ink, 0});
        ++runs.back().length;
    }
    return runs;
}

std::vector<int> lengths(const std::vector<InkRun>& runs, bool ink) {
    std::vector<int> out;
    for (const InkRun& r : runs)
        if (r.ink == ink)
            out.push_back(r.length);
    return out;
}

int gapCount(const QImage& image, int y, int from, int to) {
    const std::vector<InkRun> runs = runsAlong(image, y, from, to);
    int gaps = 0;
    for (size_t i = 1; i + 1 < runs.size(); ++i)
        gaps += !runs[i].ink;
    return gaps;
}

std::unique_ptr<cad::Document> read(const Drawing& drawing, QStringList* notes = nullptr) {
    QString error;
    auto document =
        cad::DxfReader::readBytes(drawing.build(), QStringLiteral("lines.dxf"), &error, notes);
    EXPECT_TRUE(document) << error.toStdString();
    return document;
}

// The model space (or a layout) at this many pixels a unit, the world's origin in the middle.
QImage frame(cad::Document& document, double scale, int space = -1) {
    cad::Selection selection;
    cad::CadView view(document, selection);
    view.resize(kWidth, kHeight);
    view.setSpace(space);
    view.viewTransform().setViewport(QSize(kWidth, kHeight));
    view.viewTransform().setScale(scale);
    view.viewTransform().setCenter({0, 0});
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    view.renderFrame(image);
    return image;
}

// The row of a world y at the frame's scale.
int row(double y, double scale) {
    return static_cast<int>(kHeight / 2 - y * scale);
}

std::string header(const char* name, const char* value, int code = 40) {
    return groups({{9, name}, {code, value}});
}

std::string dashedLine(double x1, double y1, double x2, double y2, const char* linetype,
                       const char* scale = nullptr) {
    std::string out = groups({{0, "LINE"}, {8, "0"}, {6, linetype}});
    if (scale)
        out += groups({{48, scale}});
    return out + groups({{10, std::to_string(x1)},
                         {20, std::to_string(y1)},
                         {11, std::to_string(x2)},
                         {21, std::to_string(y2)}});
}

}  // namespace

TEST(cadLinetypes, DashesTakeTheDrawingsAndTheEntitysScale) {
    struct Case {
        const char* ltscale;
        const char* entityScale;
        double dash, gap;  // pixels at 10 a unit: DASHED is .5 and -.25
    } const cases[] = {{"2", nullptr, 10, 5}, {"1", "3", 15, 7.5}, {"4", nullptr, 20, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LTSCALE ") + c.ltscale + " entity " +
                     (c.entityScale ? c.entityScale : "-"));
        Drawing d;
        d.header = header("$LTSCALE", c.ltscale);
        d.entities = dashedLine(-18, 0, 18, 0, "DASHED", c.entityScale);
        auto document = read(d);
        const std::vector<InkRun> runs = runsAlong(frame(*document, 10), row(0, 10));
        // Clear before the line, then a dash at each end of it.
        ASSERT_GE(runs.size(), 7u);
        EXPECT_FALSE(runs.front().ink);
        EXPECT_NEAR(runs.front().length, 20, 1);
        EXPECT_FALSE(runs.back().ink);
        EXPECT_NEAR(runs.back().length, 20, 1);
        const std::vector<InkRun> line(runs.begin() + 1, runs.end() - 1);
        EXPECT_TRUE(line.front().ink && line.back().ink);
        // The inner dashes and every gap as the pattern has them; the two end dashes take up
        // what is left over, half each, so they are alike and at least a dash long.
        const std::vector<int> dashes = lengths(line, true), gaps = lengths(line, false);
        for (size_t i = 1; i + 1 < dashes.size(); ++i)
            EXPECT_NEAR(dashes[i], c.dash, 1.5) << "dash " << i;
        for (int gap : gaps)
            EXPECT_NEAR(gap, c.gap, 1.5);
        EXPECT_NEAR(dashes.front(), dashes.back(), 1.5);
        EXPECT_GE(dashes.front(), c.dash - 1.5);
        EXPECT_LT(dashes.front(), c.dash + c.dash + c.gap + 1.5);
    }
}

TEST(cadLinetypes, ALineTooShortForItsPatternIsSolid) {
    Drawing d;
    d.entities = dashedLine(-0.6, 0, 0.6, 0, "DASHED") + dashedLine(-10, 5, 10, 5, "DASHED");
    auto document = read(d);
    const QImage image = frame(*document, 10);
    EXPECT_EQ(gapCount(image, row(0, 10), 190, 210), 0);
    EXPECT_GT(gapCount(image, row(5, 10), 100, 300), 10);
}

// A polyline of short segments: each too short for a whole pattern, so it is solid segment by
// segment, and dashed when its pattern runs on round the vertices (LWPOLYLINE flag 128).
TEST(cadLinetypes, APolylinesPatternRestartsAtEachVertexUnlessItRunsOn) {
    for (const char* flags : {"0", "128"}) {
        SCOPED_TRACE(flags);
        Drawing d;
        std::string vertices;
        for (int x = -15; x <= 15; ++x)
            vertices += groups({{10, std::to_string(x)}, {20, "0"}});
        d.entities = groups({{0, "LWPOLYLINE"}, {8, "0"}, {6, "DASHED"}, {90, "31"}, {70, flags}}) +
                     vertices;
        auto document = read(d);
        const int gaps = gapCount(frame(*document, 10), row(0, 10), 40, 360);
        if (std::string(flags) == "0")
            EXPECT_EQ(gaps, 0);
        else
            EXPECT_GE(gaps, 35);  // 30 units at .75 a pattern
    }
}

// A wide polyline's dashes are as wide as it is, tapering with it.
TEST(cadLinetypes, AWidePolylineIsDashedAtItsWidth) {
    Drawing d;
    d.entities = groups({{0, "LWPOLYLINE"},
                         {8, "0"},
                         {6, "DASHED"},
                         {90, "2"},
                         {70, "0"},
                         {10, "-15"},
                         {20, "0"},
                         {40, "1"},
                         {41, "3"},
                         {10, "15"},
                         {20, "0"}});
    auto document = read(d);
    const QImage image = frame(*document, 10);
    EXPECT_GE(gapCount(image, row(0, 10), 60, 340), 30);
    // 1 unit wide at the start, 3 at the end, on a dash near each.
    auto height = [&](double x) {
        int inked = 0;
        const int column = static_cast<int>(kWidth / 2 + x * 10);
        for (int y = 0; y < kHeight; ++y)
            inked += qGray(image.pixel(column, y)) > 100;
        return inked;
    };
    EXPECT_NEAR(height(-14.9), 10, 2);
    EXPECT_NEAR(height(14.9), 30, 2);
}

// What a member draws takes the drawing's settings for new entities: $CELTSCALE for its
// pattern's scale, $PLINEGEN for whether a polyline's pattern runs on round its vertices.
TEST(cadLinetypes, NewEntitiesTakeTheDrawingsLineSettings) {
    for (const bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "PLINEGEN 1, CELTSCALE 2" : "PLINEGEN 0, CELTSCALE 1");
        harness::ToolDriver driver;
        Drawing d;
        d.layers = layer("DASH", 7, "DASHED");
        d.header = groups({{9, "$CLAYER"}, {8, "DASH"}}) +
                   header("$PLINEGEN", continuous ? "1" : "0", 70) +
                   header("$CELTSCALE", continuous ? "2" : "1");
        driver.load(d);
        driver.command(QStringLiteral("Polyline"));
        for (int x = -15; x <= 15; ++x)
            driver.type(QStringLiteral("%1,5").arg(x));
        driver.key(Qt::Key_Return);
        driver.command(QStringLiteral("Line"));
        driver.type(QStringLiteral("-15,-5"));
        driver.type(QStringLiteral("15,-5"));
        driver.key(Qt::Key_Return);
        ASSERT_TRUE(driver.idle());
        QImage image(driver.editor.view().size(), QImage::Format_ARGB32_Premultiplied);
        driver.setScale(10);
        driver.editor.view().renderFrame(image);
        const int polylineRow = driver.screen({0, 5}).y(), lineRow = driver.screen({0, -5}).y();
        const int left = driver.screen({-14, 0}).x(), right = driver.screen({14, 0}).x();
        const std::vector<int> dashes = lengths(runsAlong(image, lineRow, left, right), true);
        ASSERT_GE(dashes.size(), 3u);
        EXPECT_NEAR(dashes[1], continuous ? 10 : 5, 1.5);
        if (continuous)
            EXPECT_GE(gapCount(image, polylineRow, left, right), 15);  // 28 units at 1.5
        else
            EXPECT_EQ(gapCount(image, polylineRow, left, right), 0);
        // And what the file says, as another program reads it.
        QProcess ezdxf;
        ezdxf.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import ezdxf, sys\n"
                                    "for e in ezdxf.readfile(sys.argv[1]).modelspace():\n"
                                    "    print(e.dxftype(), e.dxf.ltscale, e.dxf.flags if "
                                    "e.dxftype() == 'LWPOLYLINE' else '-')"),
                     driver.save()});
        ASSERT_TRUE(ezdxf.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(ezdxf.readAllStandardOutput()),
                  continuous ? QStringLiteral("LWPOLYLINE 2.0 128\nLINE 2.0 -\n")
                             : QStringLiteral("LWPOLYLINE 1.0 0\nLINE 1.0 -\n"));
    }
}

TEST(cadLinetypes, ThePatternComesThroughLayersAndBlocks) {
    Drawing d;
    d.layers = layer("DASH", 7, "DASHED");
    const std::string line = groups(
        {{0, "LINE"}, {8, "0"}, {6, "BYBLOCK"}, {10, "0"}, {20, "0"}, {11, "20"}, {21, "0"}});
    const std::string onLayerZero =
        groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "20"}, {21, "0"}});
    auto insert = [](const char* name, const char* layerName, const char* linetype, double y) {
        return groups({{0, "INSERT"},
                       {8, layerName},
                       {6, linetype},
                       {2, name},
                       {10, "-10"},
                       {20, std::to_string(y)}});
    };
    d.blocks = block("BYBLOCKLINE", 0, 0, line) + block("LAYERLINE", 0, 0, onLayerZero) +
               // Its insert hands on whatever line type it gets.
               block("NESTED", 0, 0,
                     groups({{0, "INSERT"},
                             {8, "0"},
                             {6, "BYBLOCK"},
                             {2, "BYBLOCKLINE"},
                             {10, "0"},
                             {20, "0"}}));
    d.entities = groups({{0, "LINE"},
                         {8, "DASH"},
                         {10, "-10"},
                         {20, "8"},
                         {11, "10"},
                         {21, "8"}}) +                         // BYLAYER on DASH
                 insert("BYBLOCKLINE", "0", "DASHED", 4) +     // BYBLOCK in a block
                 insert("NESTED", "0", "DASHED", 0) +          // BYBLOCK two blocks down
                 insert("LAYERLINE", "DASH", "BYLAYER", -4) +  // layer 0 takes the insert's
                 groups({{0, "LINE"},
                         {8, "0"},
                         {6, "BYBLOCK"},
                         {10, "-10"},
                         {20, "-8"},
                         {11, "10"},
                         {21, "-8"}});  // BYBLOCK with no block: solid
    auto document = read(d);
    const QImage image = frame(*document, 10);
    for (double y : {8.0, 4.0, 0.0, -4.0})
        EXPECT_GE(gapCount(image, row(y, 10), 110, 290), 20) << "at y " << y;
    EXPECT_EQ(gapCount(image, row(-8, 10), 110, 290), 0);
}

// With $PSLTSCALE a model line seen through a viewport at 1:10 has the dashes a line on the
// sheet has; without, its dashes shrink with the viewport's scale (here into a solid line).
TEST(cadLinetypes, ViewportsSizeThePatternOnTheSheet) {
    for (const char* paperScaling : {"1", "0"}) {
        SCOPED_TRACE(std::string("PSLTSCALE ") + paperScaling);
        Drawing d;
        d.header = header("$PSLTSCALE", paperScaling, 70);
        d.entities = dashedLine(-100, 0, 100, 0, "DASHED");
        // A 30 x 10 window at 1:10 onto the model's middle, below a line on the sheet.
        d.blocks = block("*Paper_Space", 0, 0,
                         dashedLine(-15, 8, 15, 8, "DASHED") + groups({{0, "VIEWPORT"},
                                                                       {8, "0"},
                                                                       {10, "0"},
                                                                       {20, "0"},
                                                                       {40, "30"},
                                                                       {41, "10"},
                                                                       {68, "1"},
                                                                       {69, "2"},
                                                                       {12, "0"},
                                                                       {22, "0"},
                                                                       {45, "100"}}));
        auto document = read(d);
        ASSERT_EQ(document->layouts().size(), 1u);
        const QImage image = frame(*document, 10, 0);
        const std::vector<int> sheet = lengths(runsAlong(image, row(8, 10), 60, 340), true);
        const std::vector<int> model = lengths(runsAlong(image, row(0, 10), 60, 340), true);
        ASSERT_GE(sheet.size(), 5u);
        EXPECT_NEAR(sheet[2], 5, 1.5);
        if (std::string(paperScaling) == "1") {
            ASSERT_GE(model.size(), 5u);
            EXPECT_NEAR(model[2], sheet[2], 1.5);
        } else {
            EXPECT_EQ(model.size(), 1u);
        }
    }
}

namespace {

// A line type with a text in its second gap (as "GAS" lines are drawn), in a style of its own.
Drawing textLinetype(bool withText) {
    Drawing d;
    d.styles = groups({{0, "TABLE"},
                       {2, "STYLE"},
                       {70, "1"},
                       {0, "STYLE"},
                       {5, "3A"},
                       {2, "LABELS"},
                       {70, "0"},
                       {40, "0"},
                       {41, "1"},
                       {3, "txt"},
                       {0, "ENDTAB"}});
    d.linetypes = groups({{0, "LTYPE"},
                          {2, "GAS"},
                          {70, "0"},
                          {3, "Gas ---- GAS ---- GAS"},
                          {72, "65"},
                          {73, "3"},
                          {40, "3.5"},
                          {49, "1.5"},
                          {74, "0"},
                          {49, "-1"}});
    if (withText)
        d.linetypes += groups({{74, "2"},
                               {75, "0"},
                               {340, "3A"},
                               {46, "0.6"},
                               {50, "0"},
                               {44, "-0.9"},
                               {45, "-0.3"},
                               {9, "GAS"}});
    else
        d.linetypes += groups({{74, "0"}});
    d.linetypes += groups({{49, "-1"}, {74, "0"}});
    d.entities = dashedLine(-9, 0, 9, 0, "GAS");
    return d;
}

}  // namespace

// The text stands in the gaps, once in every pattern, no higher than its height round the line.
TEST(cadLinetypes, ALinetypesTextIsDrawnInItsGaps) {
    auto plain = read(textLinetype(false));
    auto labelled = read(textLinetype(true));
    const QImage without = frame(*plain, 20), with = frame(*labelled, 20);
    const int line = row(0, 20);
    // The gaps of the pattern without its text.
    std::vector<std::pair<int, int>> gaps;
    int x = 0;
    for (const InkRun& r : runsAlong(without, line)) {
        if (!r.ink && x > 0 && x + r.length < kWidth)
            gaps.emplace_back(x, x + r.length);
        x += r.length;
    }
    // 18 units: four whole patterns of 3.5 (a dash, then two gaps as one), the closing dash.
    EXPECT_EQ(gaps.size(), 4u);
    // Columns with ink off the line, grouped into texts where they lie closer than a letter.
    std::vector<std::pair<int, int>> texts;
    int tallest = 0;
    for (int column = 0; column < kWidth; ++column)
        for (int y = 0; y < kHeight; ++y) {
            if (std::abs(y - line) <= 1 || qGray(with.pixel(column, y)) <= 100)
                continue;
            tallest = std::max(tallest, std::abs(y - line));
            if (!texts.empty() && column - texts.back().second <= 5)
                texts.back().second = column;
            else if (texts.empty() || texts.back().second != column)
                texts.emplace_back(column, column);
        }
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_LE(tallest, 8);  // 0.6 high, centred on the line
    for (const auto& [from, to] : texts) {
        // Within the gaps round the text element, and wider than a letter.
        EXPECT_GT(to - from, 12);
        const bool inGaps = std::any_of(gaps.begin(), gaps.end(), [&](auto g) {
            return from >= g.first - 1 && to <= g.second + 1;
        });
        EXPECT_TRUE(inGaps) << from << ".." << to;
    }
    int plainInk = 0;
    for (int column = 0; column < kWidth; ++column)
        for (int y = 0; y < kHeight; ++y)
            plainInk += std::abs(y - line) > 1 && qGray(without.pixel(column, y)) > 100;
    EXPECT_EQ(plainInk, 0);
}

// A shape's font (an SHX file) is not read: the shape is the dash it stands on, and the load
// says so once.
TEST(cadLinetypes, ALinetypesShapeIsADashAndNotedOnce) {
    Drawing d;
    const std::string shaped = groups({{0, "LTYPE"},
                                       {2, "FENCE"},
                                       {70, "0"},
                                       {3, "fence"},
                                       {72, "65"},
                                       {73, "3"},
                                       {40, "3"},
                                       {49, "1.5"},
                                       {74, "0"},
                                       {49, "-0.5"},
                                       {74, "4"},
                                       {75, "132"},
                                       {46, "0.5"},
                                       {50, "0"},
                                       {44, "0"},
                                       {45, "0"},
                                       {49, "-1"},
                                       {74, "0"}});
    d.linetypes = shaped;
    d.entities = dashedLine(-9, 0, 9, 0, "FENCE") + dashedLine(-9, 3, 9, 3, "FENCE");
    QStringList notes;
    auto document = read(d, &notes);
    const QStringList about = notes.filter(QStringLiteral("FENCE"));
    EXPECT_EQ(about.size(), 1) << notes.join(QLatin1Char('\n')).toStdString();
    // The dash of 1.5, a gap of .5, the shape's dash of .5 where the last gap of 1 starts,
    // the rest of that gap: at 20 pixels a unit, dashes of 30 and 10 pixels alternate, and
    // every gap is 10.
    const std::vector<InkRun> runs = runsAlong(frame(*document, 20), row(0, 20), 30, 370);
    const std::vector<int> dashes = lengths(runs, true), gaps = lengths(runs, false);
    ASSERT_GE(dashes.size(), 6u);
    for (size_t i = 1; i + 1 < dashes.size(); ++i)
        EXPECT_NEAR(std::min(dashes[i], dashes[i + 1]), 10, 1.5) << i;
    EXPECT_NEAR(std::max(dashes[2], dashes[3]), 30, 1.5);
    for (size_t i = 1; i + 1 < gaps.size(); ++i)
        EXPECT_NEAR(gaps[i], 10, 1.5) << i;
}

// On a PDF page a dashed line stays a vector stroke: no image on the page, and the page's
// own picture shows its dashes.
TEST(cadLinetypes, APdfPageHasItsDashesAsStrokes) {
    Drawing d;
    d.entities = dashedLine(0, 0, 40, 0, "DASHED") + dashedLine(0, 0, 0, 10, "CONTINUOUS");
    const QString drawing = writeTemporary(QStringLiteral("dashed.dxf"), d.build());
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("dashed.pdf"));
    cad::CadEditor editor;
    editor.ProcessXML(harness::load(drawing));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    editor.ProcessXML(harness::savePdf(pdf, 1));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_TRUE(images.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(images.readAllStandardOutput()).trimmed().count(QLatin1Char('\n')),
              1);  // the heading and its rule only
    const QString prefix = QDir(testenv::root()).filePath(QStringLiteral("page"));
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                  QStringLiteral("-singlefile"), pdf, prefix});
    ASSERT_TRUE(render.waitForFinished(30000));
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // The line's row: the darkest one below the page's middle third.
    int lineRow = -1, darkest = page.width();
    for (int y = page.height() / 3; y < page.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
        if (dark > 50 && (lineRow < 0 || dark > darkest)) {
            lineRow = y;
            darkest = dark;
        }
    }
    ASSERT_GE(lineRow, 0);
    std::vector<InkRun> runs;
    for (int x = 0; x < page.width(); ++x) {
        const bool ink = qGray(page.pixel(x, lineRow)) < 128;
        if (runs.empty() || runs.back().ink != ink)
            runs.push_back({ink, 0});
        ++runs.back().length;
    }
    const std::vector<int> dashes = lengths(runs, true), gaps = lengths(runs, false);
    ASSERT_GE(dashes.size(), 40u);  // 40 units of .75
    // Half as long gaps as dashes, whatever the page's scale.
    const int dash = dashes[dashes.size() / 2], gap = gaps[gaps.size() / 2];
    EXPECT_NEAR(double(gap) / dash, 0.5, 0.2);
}
