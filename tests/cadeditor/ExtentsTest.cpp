// The extents are what is drawn: a spline's curve however far its control points reach (and
// the PDF page filled by that curve), a layout's own entities without the sheet's viewport,
// nothing of a layer switched off, and attributes as their insert's layer shows them.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>

#include "tests/cadeditor/DxfFixtures.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/common/TestEnvironment.h"

using namespace fixtures;

namespace {

std::string point(int code, cad::Point2 p) {
    return groups({{code, std::to_string(p.x)}, {code + 10, std::to_string(p.y)}});
}

std::unique_ptr<cad::CadEditor> opened(const std::string& dxf) {
    auto editor = std::make_unique<cad::CadEditor>();
    editor->ProcessXML(harness::load(writeTemporary(QStringLiteral("extents.dxf"), dxf)));
    EXPECT_FALSE(editor->lastProcessFailed()) << editor->lastError().toStdString();
    return editor;
}

// A cubic through (0, 0) and (100, 0) pulled at by control points 200 above and below: its
// curve stays within 600 t(1 - t)(1 - 2t) of the axis, under 58 either way.
std::string farSpline() {
    return groups({{0, "SPLINE"}, {8, "0"},     {100, "AcDbEntity"}, {100, "AcDbSpline"},
                   {70, "8"},     {71, "3"},    {72, "8"},           {73, "4"},
                   {40, "0"},     {40, "0"},    {40, "0"},           {40, "0"},
                   {40, "1"},     {40, "1"},    {40, "1"},           {40, "1"},
                   {10, "0"},     {20, "0"},    {10, "30"},          {20, "200"},
                   {10, "70"},    {20, "-200"}, {10, "100"},         {20, "0"}});
}

}  // namespace

TEST(cadExtents, ASplineCountsItsCurveAndFillsThePageWithIt) {
    Drawing d;
    d.entities = farSpline();
    auto editor = opened(d.build());
    const cad::Box extents = editor->document().extents();
    const double peak = 600 * 0.2113 * 0.7887 * 0.5774;  // at t = (3 - sqrt 3) / 6
    EXPECT_NEAR(extents.maxY, peak, 0.5);
    EXPECT_NEAR(extents.minY, -peak, 0.5);
    EXPECT_NEAR(extents.minX, 0, 1e-6);
    EXPECT_NEAR(extents.maxX, 100, 1e-6);

    // Taller than wide: the curve reaches the top and bottom margins of the square page.
    const QString pdf = QDir(testenv::root()).filePath(QStringLiteral("spline.pdf"));
    editor->ProcessXML(harness::savePdf(pdf, 1));
    ASSERT_FALSE(editor->lastProcessFailed()) << editor->lastError().toStdString();
    const QString prefix = QDir(testenv::root()).filePath(QStringLiteral("spline"));
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("36"), pdf, prefix});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage page(prefix + QStringLiteral("-1.png"));
    ASSERT_EQ(page.height(), 512);
    int top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Margins of 3 % of 1024 points: 15 pixels at half a pixel a point.
    EXPECT_NEAR(top, 15, 2);
    EXPECT_NEAR(page.height() - 1 - bottom, 15, 2);
}

TEST(cadExtents, ALayoutsOwnEntitiesWithoutItsSheet) {
    Drawing d;
    d.entities = line(0, 0, 1000, 1000);
    // The sheet's own viewport (number 1), 420 x 297 about (148.5, 105), and a line on it.
    d.blocks = block("*Paper_Space", 0, 0,
                     groups({{0, "VIEWPORT"},
                             {8, "0"},
                             {10, "148.5"},
                             {20, "105"},
                             {40, "420"},
                             {41, "297"},
                             {68, "1"},
                             {69, "1"}}) +
                         line(10, 20, 50, 40));
    auto editor = opened(d.build());
    const cad::Document& document = editor->document();
    ASSERT_EQ(document.layouts().size(), 1u);
    const cad::Box sheet = document.layoutExtents(document.layouts()[0]);
    EXPECT_DOUBLE_EQ(sheet.minX, 10);
    EXPECT_DOUBLE_EQ(sheet.minY, 20);
    EXPECT_DOUBLE_EQ(sheet.maxX, 50);
    EXPECT_DOUBLE_EQ(sheet.maxY, 40);
}

TEST(cadExtents, LayersSwitchedOffAndTheAttributesOfTheirInserts) {
    auto attribute = [](cad::Point2 at, const char* layer, const char* text) {
        return groups({{0, "ATTRIB"}, {8, layer}}) + point(10, at) +
               groups({{40, "2"}, {1, text}, {2, "TAG"}, {70, "0"}});
    };
    Drawing d;
    d.layers = layer("OFF", -1) + layer("NOTES", 3) + layer("HIDDENNOTES", -3);
    d.blocks = block("B", 0, 0, line(0, 0, 10, 10));
    d.entities = line(0, 0, 100, 100) +
                 // On a layer switched off: neither it nor its attributes, whatever their layer.
                 groups({{0, "INSERT"}, {8, "OFF"}, {66, "1"}, {2, "B"}, {10, "200"}, {20, "0"}}) +
                 attribute({200, 300}, "0", "FOLLOWS") + attribute({200, -300}, "NOTES", "OWN") +
                 groups({{0, "SEQEND"}, {8, "OFF"}}) +
                 // On a shown layer: an attribute on a layer switched off does not count.
                 groups({{0, "INSERT"}, {8, "0"}, {66, "1"}, {2, "B"}, {10, "50"}, {20, "50"}}) +
                 attribute({50, 150}, "0", "SHOWN") + attribute({50, -150}, "HIDDENNOTES", "GONE") +
                 groups({{0, "SEQEND"}, {8, "0"}});
    auto editor = opened(d.build());
    cad::Document& document = editor->document();
    cad::Box extents = document.extents();
    EXPECT_DOUBLE_EQ(extents.minX, 0);
    EXPECT_DOUBLE_EQ(extents.minY, 0);
    EXPECT_LT(extents.maxX, 150) << "the insert on OFF";
    EXPECT_GT(extents.maxY, 150) << "the attribute that follows its shown insert";
    EXPECT_LT(extents.maxY, 160);
    // Switched on, the layer's insert and attributes count again.
    document.setLayerVisible(document.layerIndex(QStringLiteral("OFF")), true);
    extents = document.extents();
    EXPECT_GT(extents.maxX, 200);
    EXPECT_GT(extents.maxY, 300);
    EXPECT_LT(extents.minY, -300);
}
