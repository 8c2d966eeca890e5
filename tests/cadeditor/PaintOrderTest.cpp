// The order in which a PDF page draws a drawing: colours together, and nothing moved across
// a fill.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>

#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/output/PaintOrder.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/common/TestEnvironment.h"

using namespace fixtures;

namespace {

// A line across the drawing at height y, in colour `aci` (256 BYLAYER), optionally with a
// line weight.
std::string line(int aci, double y, int lineweight = -1, const std::string& layerName = "0") {
    // A lineweight of -1 leaves the pen to the layer, while 50 asks for 0.50 mm. Two lines of one
    // colour can thus differ in pen alone, which the pen_by_pen case needs. Every line runs from x
    // 0 to 100, so it sticks out on both sides of solid(), which covers x 20 to 80.
    return groups({{0, "LINE"},
                   {8, layerName},
                   {62, std::to_string(aci)},
                   {370, std::to_string(lineweight)},
                   {10, "0"},
                   {20, std::to_string(y)},
                   {11, "100"},
                   {21, std::to_string(y)}});
}

// It has no weight of its own and shares its colour numbers with line(), so a text and a stroke of
// one colour fall in the same colour group.
std::string text(int aci, double y) {
    return groups({{0, "TEXT"},
                   {8, "0"},
                   {62, std::to_string(aci)},
                   {10, "0"},
                   {20, std::to_string(y)},
                   {40, "2"},
                   {1, "T"}});
}

// The corners come in the zigzag order a DXF SOLID uses: both lower corners, then the upper left
// before the upper right. Going round the outline instead would give a bow tie. The fill covers x
// 20 to 80 and y -50 to 50.
std::string solid(int aci) {
    return groups({{0, "SOLID"},
                   {8, "0"},
                   {62, std::to_string(aci)},
                   {10, "20"},
                   {20, "-50"},
                   {11, "80"},
                   {21, "-50"},
                   {12, "20"},
                   {22, "50"},
                   {13, "80"},
                   {23, "50"}});
}

// `aci` is the colour that the block's BYBLOCK entities (62 = 0) take on; the insert's layer
// decides the colour of its BYLAYER ones on layer 0.
std::string insert(const std::string& blockName, int aci, const std::string& layerName = "0") {
    return groups({{0, "INSERT"},
                   {8, layerName},
                   {62, std::to_string(aci)},
                   {2, blockName},
                   {10, "0"},
                   {20, "0"}});
}

// PLAIN draws in its insert's colour; FILLED holds a fill; OWN has a colour of its own.
std::string blocks() {
    // PLAIN mixes a BYBLOCK line (0) and a BYLAYER line (256), so it has one colour just when the
    // insert's own colour equals its layer's. FILLED adds a solid to a BYBLOCK line, and OWN is
    // fixed to colour 1 whatever the insert says.
    return block("PLAIN", 0, 0, line(0, 1) + line(256, 2)) +
           block("FILLED", 0, 0, line(0, 3) + solid(0)) + block("OWN", 0, 0, line(1, 4));
}

// Every case gets the same BLUE layer and the same three blocks, used or not, so the model space
// holds just the entities passed in and their places count from 0. A failed read is recorded here
// and comes back as null, which the caller has to check before dereferencing.
std::unique_ptr<cad::Document> read(const std::string& entities, const QString& name) {
    Drawing d;
    d.layers = layer("BLUE", 5);
    d.blocks = blocks();
    d.entities = entities;
    QString error;
    auto document = cad::DxfReader::readFile(writeTemporary(name, d.build()), &error);
    EXPECT_TRUE(document) << error.toStdString();
    return document;
}

// The places in the model space of the entities in paint order.
std::vector<int> paintedOrder(const cad::Document& document) {
    std::vector<int> places;
    const cad::EntityList& model = document.modelSpace();
    // paintOrder() gives entity pointers, so each is matched by identity with its place in the
    // model space. An entity painted twice gives its place twice and a dropped one is missing, so
    // comparing the whole vector catches both.
    for (const cad::Entity* e : cad::paintOrder(document, model)) {
        for (size_t i = 0; i < model.size(); ++i)
            if (model[i].get() == e)
                places.push_back(static_cast<int>(i));
    }
    return places;
}

// `order` lists places in `entities`, counted from 0, in the order they are to be painted: {0, 2,
// 1} means the first entity, then the third, then the second. `name` also becomes the name of the
// DXF file.
struct OrderCase {
    const char* name;
    std::string entities;
    std::vector<int> order;
};

}  // namespace

TEST(cadPaintOrder, ColoursTogetherInTheOrderTheyCameAndNothingAcrossAFill) {
    const std::vector<OrderCase> cases = {
        {"colours_in_first_order", line(1, 0) + line(7, 1) + line(1, 2) + line(7, 3), {0, 2, 1, 3}},
        {"a_fill_stays_between",
         line(1, 0) + line(7, 1) + line(1, 2) + solid(3) + line(1, 4) + line(7, 5) + line(1, 6),
         {0, 2, 1, 3, 4, 6, 5}},
        {"texts_after_the_strokes_of_their_colour",
         text(7, 0) + line(7, 1) + line(1, 2) + line(7, 3),
         {1, 3, 0, 2}},
        {"pen_by_pen_within_a_colour", line(7, 0, 50) + line(7, 1, 25) + line(7, 2, 50), {0, 2, 1}},
        {"bylayer_takes_the_layer_colour",
         line(256, 0, -1, "BLUE") + line(1, 1) + line(5, 2) + line(1, 3),
         {0, 2, 1, 3}},
        {"a_plain_insert_goes_with_its_colour",
         line(7, 0) + line(1, 1) + insert("PLAIN", 256) + line(1, 3),
         {0, 2, 1, 3}},
        {"an_insert_with_a_fill_stays",
         line(7, 0) + line(1, 1) + insert("FILLED", 256) + line(7, 3) + line(1, 4),
         {0, 1, 2, 3, 4}},
        {"an_insert_with_a_colour_of_its_own_stays",
         line(7, 0) + line(1, 1) + insert("OWN", 256) + line(7, 3),
         {0, 1, 2, 3}},
        // Its BYBLOCK line would be red, its BYLAYER line the layer's white.
        {"a_plain_insert_in_another_colour_than_its_layer_stays",
         line(1, 0) + line(7, 1) + insert("PLAIN", 1) + line(7, 3),
         {0, 1, 2, 3}},
    };
    for (const OrderCase& c : cases) {
        // The trace adds the case's name to failures, including those recorded inside read().
        SCOPED_TRACE(c.name);
        const auto document = read(c.entities, QString::fromLatin1(c.name) + ".dxf");
        // A null document ends the whole test here, so the cases after it do not run.
        ASSERT_TRUE(document);
        EXPECT_EQ(paintedOrder(*document), c.order);
    }
}

// What a reader shows: a red line under a green fill stays hidden under it, a blue line drawn
// after the fill lies on it, although both lines would join one stroke if the fill moved.
TEST(cadPaintOrder, APdfPageShowsFillsOverWhatCameBeforeThem) {
    // The 2 mm weight makes the strokes broad enough for a single sampled pixel to hit them
    // despite rounding.
    const auto horizontal = [](int aci, double y) {
        return groups({{0, "LINE"},
                       {8, "0"},
                       {62, std::to_string(aci)},
                       {370, "200"},
                       {10, "0"},
                       {20, std::to_string(y)},
                       {11, "100"},
                       {21, std::to_string(y)}});
    };
    Drawing d;
    // The blue line at y 60 lies above the fill, which ends at 50, and so sets the top of the
    // drawing; the fill's lower edge at -50 sets the bottom. Red and blue both occur before and
    // after the fill, so grouping by colour across it would change what shows at the sampled
    // points.
    d.entities = horizontal(1, 20) + horizontal(5, 60) + solid(3) + horizontal(1, 40) +
                 horizontal(5, -20) + horizontal(1, -40);
    cad::CadEditor editor;
    editor.ProcessXML(harness::load(writeTemporary(QStringLiteral("fill.dxf"), d.build())));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("fill.pdf"));
    // Mode 1 writes the model space alone, so there is a single page and pdftoppm names its image
    // with the suffix -1.
    editor.ProcessXML(harness::savePdf(pdf, 1));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();

    const QString prefix = QDir(testenv::root()).filePath(QStringLiteral("fill"));
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                QStringLiteral("36"), pdf, prefix});
    // This also fails when pdftoppm cannot be started, before a missing image could confuse the
    // checks below.
    ASSERT_TRUE(pdftoppm.waitForFinished(60000));
    const QImage page(prefix + QStringLiteral("-1.png"));
    ASSERT_FALSE(page.isNull());
    // The drawing spans 100 x 110 units, fitted to the page's height: y = 60 at the top.
    const double scale = (page.height() * 0.94) / 110.0;
    const auto at = [&](double x, double y) {
        // The factor 0.94 above leaves 3% of the height at the top and bottom, and the width left
        // over is split evenly. On a 512-pixel page the scale is about 4.375 pixels per unit, so
        // (50, 20) falls near column 256 and row 15.4 + 40 * 4.375 = 190.
        const double left = (page.width() - 100 * scale) / 2, top = page.height() * 0.03;
        const QColor c = page.pixelColor(int(left + x * scale), int(top + (60 - y) * scale));
        // A colour counts only when its channel is strong and the other two are weak. White paper,
        // black and pixels blended at an edge give '?', which matches none of the expectations.
        return c.red() > 160 && c.green() < 90 && c.blue() < 90   ? 'r'
               : c.green() > 160 && c.red() < 90 && c.blue() < 90 ? 'g'
               : c.blue() > 160 && c.red() < 90 && c.green() < 90 ? 'b'
                                                                  : '?';
    };
    EXPECT_EQ(at(50, 20), 'g') << "the red line before the fill lies under it";
    EXPECT_EQ(at(50, 40), 'r') << "the red line after the fill lies on it";
    EXPECT_EQ(at(50, -20), 'b') << "the blue line after the fill lies on it";
    EXPECT_EQ(at(50, -40), 'r');
    // At x 10 the fill, which starts at 20, does not reach the line. This shows that the line was
    // drawn at all, so the green at (50, 20) means covered and not missing.
    EXPECT_EQ(at(10, 20), 'r') << "outside the fill the first red line shows";
}
