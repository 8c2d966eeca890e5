// Pixels of the annotation and construction kinds, read from DXF as a file holds them: a
// wipeout hides what was drawn before it, an endless line crosses the whole view, a table's
// cell text stands in its cell, a leader's arrowhead at its first vertex sized by its dimension
// style, a multiline's elements at their offsets in their style's colours; and texts at
// angles and sizes the font engine cannot draw as they are.

#include <gtest/gtest.h>

#include <QImage>

#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/view/CadView.h"
#include "tests/cadeditor/DxfFixtures.h"

using namespace fixtures;

namespace {

std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string point(int code, cad::Point2 p) {
    return groups({{code, num(p.x)}, {code + 10, num(p.y)}, {code + 20, "0"}});
}

// A 100 by 100 view of the drawing at one pixel a unit, world y up: (x, y) is pixel
// (x, 100 - y).
class cadKindsPixels : public testing::Test {
protected:
    QImage frame(const Drawing& drawing, bool black = true) {
        QString error;
        document = cad::DxfReader::readBytes(drawing.build(), QStringLiteral("kinds.dxf"), &error);
        EXPECT_TRUE(document) << error.toStdString();
        if (!document)
            return {};
        view = std::make_unique<cad::CadView>(*document, selection);
        view->resize(100, 100);
        view->setBlackBackground(black);
        view->viewTransform().setViewport(QSize(100, 100));
        view->viewTransform().setScale(1.0);
        view->viewTransform().setCenter({50, 50});
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        view->renderFrame(image);
        return image;
    }
    static bool lit(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) > 60; }
    static bool inkNear(const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (lit(image, x + dx, y + dy))
                    return true;
        return false;
    }
    // Lit pixels in a column between two rows, as a measure of how wide a shape is there.
    static int litInColumn(const QImage& image, int x, int top, int bottom) {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            n += lit(image, x, y);
        return n;
    }

    std::unique_ptr<cad::Document> document;
    cad::Selection selection;
    std::unique_ptr<cad::CadView> view;
};

std::string wipeout(cad::Point2 corner, double size) {
    return groups(
               {{0, "WIPEOUT"}, {8, "0"}, {100, "AcDbEntity"}, {100, "AcDbWipeout"}, {90, "0"}}) +
           point(10, corner) + point(11, {size, 0}) + point(12, {0, size}) +
           groups({{13, "1"},
                   {23, "1"},
                   {70, "7"},
                   {280, "1"},
                   {281, "50"},
                   {282, "50"},
                   {283, "0"},
                   {360, "0"},
                   {71, "1"},
                   {91, "2"},
                   {14, "-0.5"},
                   {24, "-0.5"},
                   {14, "0.5"},
                   {24, "0.5"}});
}

}  // namespace

TEST_F(cadKindsPixels, AWipeoutHidesWhatWasDrawnBeforeItOnEitherBackground) {
    for (const bool black : {true, false}) {
        Drawing d;
        // Under the wipeout, then the wipeout, then a line drawn over it.
        d.entities = line(0, 50, 100, 50) + wipeout({30, 30}, 40) + line(50, 0, 50, 100);
        const QImage image = frame(d, black);
        ASSERT_FALSE(image.isNull());
        const QRgb background = black ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        EXPECT_NE(image.pixel(10, 50), background) << "the line beside the wipeout";
        EXPECT_NE(image.pixel(90, 50), background);
        EXPECT_EQ(image.pixel(40, 50), background) << "the line under the wipeout";
        EXPECT_EQ(image.pixel(60, 50), background);
        EXPECT_NE(image.pixel(50, 40), background) << "the line drawn after it";
        EXPECT_NE(image.pixel(50, 60), background);
    }
}

TEST_F(cadKindsPixels, EndlessLinesCrossTheWholeViewAndArePicked) {
    Drawing d;
    // The xline's base lies far outside the view: only its direction brings it through.
    d.entities = groups({{0, "XLINE"}, {8, "0"}, {100, "AcDbEntity"}, {100, "AcDbXline"}}) +
                 point(10, {10050, 10050}) + point(11, {0.7071067811865476, 0.7071067811865476}) +
                 groups({{0, "RAY"}, {8, "0"}, {100, "AcDbEntity"}, {100, "AcDbRay"}}) +
                 point(10, {50, 20}) + point(11, {-1, 0}) + circle(300, 300, 1);
    const QImage image = frame(d);
    ASSERT_FALSE(image.isNull());
    for (int x : {1, 25, 50, 75, 98})
        EXPECT_TRUE(inkNear(image, x, 100 - x)) << "the xline at " << x;
    EXPECT_TRUE(inkNear(image, 2, 80)) << "the ray towards -x";
    EXPECT_TRUE(inkNear(image, 45, 80));
    EXPECT_FALSE(inkNear(image, 60, 80)) << "nothing behind the ray's base";
    EXPECT_FALSE(inkNear(image, 80, 80));
    // Picked like any other entity, though they have no bounds.
    const uint32_t xline = document->modelSpace()[0]->id, ray = document->modelSpace()[1]->id;
    EXPECT_EQ(view->entityAt(QPoint(70, 31)), xline);
    EXPECT_EQ(view->entityAt(QPoint(35, 81)), ray);
    EXPECT_EQ(view->entityAt(QPoint(80, 81)), 0u);
    const std::vector<uint32_t> crossed = view->entitiesInRect(QRect(60, 20, 20, 20), true);
    EXPECT_EQ(crossed, std::vector<uint32_t>{xline});
    // The extents are the circle's: endless lines have none.
    const cad::Box extents = document->extents();
    EXPECT_NEAR(extents.minX, 299, 1e-6);
    EXPECT_NEAR(extents.maxY, 301, 1e-6);
}

TEST_F(cadKindsPixels, ATableWithoutBlockDrawsItsGridAndCellTextInItsCell) {
    Drawing d;
    // Two rows of 20, two columns of 40 from the top-left corner (10, 90); one letter in the
    // lower right cell, centred in it.
    std::string cells;
    for (int i = 0; i < 4; ++i) {
        cells += groups({{171, "1"},
                         {172, "0"},
                         {173, "0"},
                         {174, "0"},
                         {175, "1"},
                         {176, "1"},
                         {91, "0"},
                         {178, "0"},
                         {145, "0.0"},
                         {92, "0"}});
        if (i == 3)
            cells += groups({{170, "5"}, {140, "12"}, {1, "H"}});
    }
    d.entities =
        groups({{0, "ACAD_TABLE"}, {8, "0"}, {100, "AcDbEntity"}, {100, "AcDbBlockReference"}}) +
        point(10, {10, 90}) + groups({{100, "AcDbTable"}, {280, "0"}}) + point(11, {1, 0}) +
        groups({{90, "22"},
                {91, "2"},
                {92, "2"},
                {93, "0"},
                {94, "0"},
                {95, "0"},
                {96, "0"},
                {141, "20"},
                {141, "20"},
                {142, "40"},
                {142, "40"}}) +
        cells;
    const QImage image = frame(d);
    ASSERT_FALSE(image.isNull());
    // Borders: the outer frame and the middle lines.
    EXPECT_TRUE(inkNear(image, 10, 25));  // left side
    EXPECT_TRUE(inkNear(image, 90, 25));  // right side
    EXPECT_TRUE(inkNear(image, 30, 30));  // between the rows
    EXPECT_TRUE(inkNear(image, 50, 15));  // between the columns
    EXPECT_TRUE(inkNear(image, 30, 50));  // bottom
    // The letter: ink around the cell's centre (70, 60), none in the empty cells.
    int letter = 0, elsewhere = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool inCell = x > 52 && x < 88 && y > 32 && y < 48;
            const bool otherCell = (x > 12 && x < 48 && y > 12 && y < 28) ||
                                   (x > 52 && x < 88 && y > 12 && y < 28) ||
                                   (x > 12 && x < 48 && y > 32 && y < 48);
            if (!lit(image, x, y))
                continue;
            if (inCell)
                ++letter;
            else if (otherCell)
                ++elsewhere;
        }
    EXPECT_GT(letter, 15);
    EXPECT_EQ(elsewhere, 0);
    int left = 100, right = 0;
    for (int y = 33; y < 48; ++y)
        for (int x = 53; x < 88; ++x)
            if (lit(image, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_NEAR((left + right) / 2.0, 70, 2.5) << "centred in its cell";
}

TEST_F(cadKindsPixels, ATableWithItsBlockIsPlacedAtItsCornerAlongItsDirection) {
    Drawing d;
    d.blocks = block("*T1", 0, 0, line(0, 0, 30, 0));
    d.entities = groups({{0, "ACAD_TABLE"},
                         {8, "0"},
                         {100, "AcDbEntity"},
                         {100, "AcDbBlockReference"},
                         {2, "*T1"}}) +
                 point(10, {20, 20}) + groups({{100, "AcDbTable"}}) + point(11, {0, 1}) +
                 groups({{91, "1"}, {92, "1"}, {141, "30"}, {142, "30"}});
    const QImage image = frame(d);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(inkNear(image, 20, 65)) << "the block's line turned upwards";
    EXPECT_FALSE(inkNear(image, 40, 80)) << "not along x";
}

TEST_F(cadKindsPixels, ALeadersArrowheadStandsAtItsFirstVertexSizedByItsStyle) {
    Drawing d;
    // A style named in Korean, as the file's code page writes it, beside another.
    d.codePage = "ANSI_949";
    const std::string style = encoded("치수", "CP949");
    d.tables = groups({{0, "TABLE"},
                       {2, "DIMSTYLE"},
                       {70, "2"},
                       {0, "DIMSTYLE"},
                       {2, "Standard"},
                       {70, "0"},
                       {41, "0.5"},
                       {0, "DIMSTYLE"},
                       {2, style},
                       {70, "0"},
                       {40, "2.0"},
                       {41, "5.0"},
                       {0, "ENDTAB"}});
    auto leader = [&](double y, const std::string& xdata) {
        return groups({{0, "LEADER"},
                       {8, "0"},
                       {100, "AcDbEntity"},
                       {100, "AcDbLeader"},
                       {3, style},
                       {71, "1"},
                       {72, "0"},
                       {73, "3"},
                       {76, "2"}}) +
               point(10, {20, y}) + point(10, {80, y}) + xdata;
    };
    // DIMASZ 5 times DIMSCALE 2; the second leader's own DIMASZ of 15 wins over its style's.
    d.entities = leader(70, "") + leader(30, groups({{1001, "ACAD"},
                                                     {1000, "DSTYLE"},
                                                     {1002, "{"},
                                                     {1070, "41"},
                                                     {1040, "15.0"},
                                                     {1002, "}"}}));
    const QImage image = frame(d);
    ASSERT_FALSE(image.isNull());
    // Row 30 holds the first leader: its arrowhead is 10 long from x 20, wider than the line.
    EXPECT_TRUE(inkNear(image, 21, 30)) << "the tip";
    EXPECT_GE(litInColumn(image, 28, 24, 36), 3) << "the arrowhead's body";
    EXPECT_LE(litInColumn(image, 35, 24, 36), 2) << "only the line beyond it";
    EXPECT_LE(litInColumn(image, 60, 24, 36), 2);
    // Row 70 holds the second: 30 long.
    EXPECT_GE(litInColumn(image, 45, 62, 78), 3);
    EXPECT_LE(litInColumn(image, 60, 62, 78), 2);
}

TEST_F(cadKindsPixels, AMultilinesElementsRunAtTheirOffsetsInTheirStylesColours) {
    Drawing d;
    // The style by handle: red above, green below.
    d.objects = groups({{0, "MLINESTYLE"},
                        {5, "1A"},
                        {100, "AcDbMlineStyle"},
                        {2, "COLOURED"},
                        {70, "0"},
                        {3, ""},
                        {62, "256"},
                        {51, "90.0"},
                        {52, "90.0"},
                        {71, "2"},
                        {49, "5.0"},
                        {62, "1"},
                        {6, "BYLAYER"},
                        {49, "-5.0"},
                        {62, "3"},
                        {6, "BYLAYER"}});
    auto vertex = [](cad::Point2 at) {
        return point(11, at) + point(12, {1, 0}) + point(13, {0, 1}) +
               groups({{74, "2"},
                       {41, "5.0"},
                       {41, "0.0"},
                       {75, "0"},
                       {74, "2"},
                       {41, "-5.0"},
                       {41, "0.0"},
                       {75, "0"}});
    };
    d.entities = groups({{0, "MLINE"},
                         {8, "0"},
                         {100, "AcDbEntity"},
                         {100, "AcDbMline"},
                         {2, "COLOURED"},
                         {340, "1A"},
                         {40, "10.0"},
                         {70, "1"},
                         {71, "1"},
                         {72, "2"},
                         {73, "2"}}) +
                 point(10, {10, 50}) + vertex({10, 50}) + vertex({90, 50});
    const QImage image = frame(d);
    ASSERT_FALSE(image.isNull());
    // The strongest colour across the line's two half-covered rows.
    auto around = [&](int y) {
        QColor c = image.pixelColor(50, y - 1);
        for (int row : {y, y + 1})
            if (qGray(image.pixel(50, row)) > qGray(c.rgb()))
                c = image.pixelColor(50, row);
        return c;
    };
    const QColor above = around(45), below = around(55);
    EXPECT_GT(above.red(), 100) << "element 1 in red at offset 5";
    EXPECT_LT(above.green(), 40);
    EXPECT_GT(below.green(), 100) << "element 2 in green at offset -5";
    EXPECT_LT(below.red(), 40);
    EXPECT_FALSE(inkNear(image, 50, 50)) << "nothing on the vertices' own line";
    EXPECT_FALSE(inkNear(image, 5, 45)) << "nothing before the first vertex";
}

TEST_F(cadKindsPixels, TextsTheFontEngineCannotDrawAsTheyAreZoomOutAndIn) {
    Drawing d;
    auto text = [](double height, int code, const std::string& value, const char* letters) {
        return groups({{0, "TEXT"},
                       {8, "0"},
                       {10, "20"},
                       {20, "40"},
                       {40, num(height)},
                       {code, value},
                       {1, letters}});
    };
    // Nearly perpendicular letters, letters a thousand times too wide, letters of a
    // size no screen holds.
    d.entities = text(5, 51, "89.9999", "Oblique") + text(5, 41, "1000", "Wide") +
                 text(5, 51, "-89.99999999", "Other way") + text(1e12, 1, "Huge", "Huge") +
                 line(0, 0, 100, 100);
    QImage image = frame(d);
    ASSERT_FALSE(image.isNull());
    // Out until the drawing is a dot, in until a letter is far bigger than the view, and back.
    for (int step = 0; step < 80; ++step) {
        view->zoomAt(QPointF(20, 60), step < 20 || step >= 60 ? 1 / 2.5 : 2.5);
        view->renderFrame(image);
    }
    EXPECT_TRUE(inkNear(image, 50, 50)) << "the frame is still drawn";
    EXPECT_TRUE(inkNear(image, 25, 59)) << "and the letters in it";
}

TEST_F(cadKindsPixels, WhatTheFileHidesStaysHidden) {
    auto inkIn = [](const QImage& image, int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                n += lit(image, x, y);
        return n;
    };
    auto attribute = [](const char* kind, cad::Point2 at, const char* tag, int flags) {
        return groups({{0, kind}, {8, "0"}}) + point(10, at) +
               groups(
                   {{40, "6"}, {1, "HHH"}, {3, "prompt"}, {2, tag}, {70, std::to_string(flags)}});
    };
    Drawing d;
    // A definition inside a block: not shown through the insert.
    d.blocks = block("B", 0, 0, attribute("ATTDEF", {0, 0}, "INNER", 0));
    d.entities =
        groups({{0, "LINE"}, {8, "0"}, {60, "1"}, {10, "0"}, {20, "80"}, {11, "100"}, {21, "80"}}) +
        attribute("ATTDEF", {10, 60}, "TT", 1) +  // at the top level: its tag, hidden or not
        groups({{0, "INSERT"}, {8, "0"}, {66, "1"}, {2, "B"}, {10, "10"}, {20, "40"}}) +
        attribute("ATTRIB", {60, 40}, "SHOWN", 0) + attribute("ATTRIB", {60, 60}, "HIDDEN", 1) +
        groups({{0, "SEQEND"}, {8, "0"}}) +
        // A spline-fit polyline: the frame point below its curve is not drawn.
        groups({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "4"}}) +
        groups({{0, "VERTEX"}, {8, "0"}, {10, "10"}, {20, "10"}, {70, "8"}}) +
        groups({{0, "VERTEX"}, {8, "0"}, {10, "50"}, {20, "2"}, {70, "16"}}) +
        groups({{0, "VERTEX"}, {8, "0"}, {10, "90"}, {20, "10"}, {70, "8"}}) +
        groups({{0, "SEQEND"}, {8, "0"}});
    const QImage image = frame(d);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(inkIn(image, 0, 18, 99, 22), 0) << "the invisible line";
    EXPECT_EQ(view->entityAt(QPoint(50, 20)), 0u) << "nor can it be picked";
    EXPECT_LT(document->extents().maxY, 75) << "nor does it count for the extents";
    EXPECT_GT(inkIn(image, 10, 33, 30, 40), 10) << "the top-level definition's tag";
    EXPECT_EQ(inkIn(image, 10, 53, 40, 60), 0) << "the definition inside the block";
    EXPECT_GT(inkIn(image, 60, 53, 85, 60), 10) << "the insert's attribute";
    EXPECT_EQ(inkIn(image, 60, 33, 85, 40), 0) << "its hidden attribute";
    EXPECT_TRUE(inkNear(image, 50, 90)) << "the polyline's curve";
    EXPECT_EQ(inkIn(image, 45, 94, 55, 99), 0) << "not its frame point";
}

TEST_F(cadKindsPixels, AToleranceDrawsItsFramesRowByRowSizedByItsStyle) {
    Drawing d;
    d.tables = groups({{0, "TABLE"},
                       {2, "DIMSTYLE"},
                       {70, "1"},
                       {0, "DIMSTYLE"},
                       {2, "GDT"},
                       {70, "0"},
                       {140, "5.0"},
                       {0, "ENDTAB"}});
    // Position symbol, tolerance, datum; below it concentricity and a tolerance.
    d.entities =
        groups({{0, "TOLERANCE"}, {8, "0"}, {100, "AcDbEntity"}, {100, "AcDbFcf"}, {3, "GDT"}}) +
        point(10, {10, 70}) + groups({{1, "{\\Fgdt;j}%%v0.5%%vA^J{\\Fgdt;r}%%v1"}}) +
        point(11, {1, 0});
    const QImage image = frame(d);
    ASSERT_FALSE(image.isNull());
    // Rows of twice the text height, the first centred on the insertion point: y 75 to 65,
    // then 65 to 55; the symbols' boxes square.
    for (int y : {27, 33, 37, 43})
        EXPECT_TRUE(inkNear(image, 10, y)) << "the left side at " << y;
    EXPECT_TRUE(inkNear(image, 15, 25)) << "the first row's top";
    EXPECT_TRUE(inkNear(image, 15, 45)) << "the second row's bottom";
    EXPECT_TRUE(inkNear(image, 20, 30)) << "the symbol's box";
    EXPECT_FALSE(inkNear(image, 15, 50));
    EXPECT_EQ(view->entityAt(QPoint(12, 43)), document->modelSpace()[0]->id)
        << "picked in its second row";
}

// A characteristic alone in its cell is drawn as strokes, whatever the fonts hold: text 20
// high, so the first cell is 40 square with its centre at (30, 30) on the image.
TEST_F(cadKindsPixels, AToleranceDrawsTheSymbolOfItsCharacteristic) {
    struct Case {
        const char* code;
        std::vector<QPoint> ink, bare;
    };
    const Case cases[] = {
        // Position: a circle of 6 crossed by lines of 20.
        {"j", {{30, 30}, {34, 26}, {39, 30}, {30, 21}}, {{37, 23}, {23, 37}}},
        // Concentricity: circles of 9 and 4.4 about an empty centre.
        {"r", {{39, 30}, {30, 21}, {34, 30}}, {{30, 30}, {37, 30}}},
        // Perpendicularity: an upright on a base line.
        {"b", {{30, 30}, {30, 22}, {24, 38}, {36, 38}}, {{24, 26}, {36, 26}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Drawing d;
        d.tables = groups({{0, "TABLE"},
                           {2, "DIMSTYLE"},
                           {70, "1"},
                           {0, "DIMSTYLE"},
                           {2, "GDT"},
                           {70, "0"},
                           {140, "20.0"},
                           {0, "ENDTAB"}});
        d.entities =
            groups(
                {{0, "TOLERANCE"}, {8, "0"}, {100, "AcDbEntity"}, {100, "AcDbFcf"}, {3, "GDT"}}) +
            point(10, {10, 70}) + groups({{1, std::string("{\\Fgdt;") + c.code + "}%%v0.5"}}) +
            point(11, {1, 0});
        const QImage image = frame(d);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(inkNear(image, 10, 30)) << "the cell's left side";
        for (const QPoint& p : c.ink)
            EXPECT_TRUE(inkNear(image, p.x(), p.y())) << p.x() << "," << p.y();
        for (const QPoint& p : c.bare)
            EXPECT_FALSE(lit(image, p.x(), p.y())) << p.x() << "," << p.y();
    }
}

TEST_F(cadKindsPixels, AWideArcSegmentFarAwayKeepsItsWidth) {
    // Half a circle of radius 5e9 under (5e9, 0), a billion units wide: ten pixels at a
    // hundred-millionth of a pixel a unit, more than a pen holds in drawing units.
    Drawing d;
    d.entities = groups({{0, "LWPOLYLINE"},
                         {8, "0"},
                         {90, "2"},
                         {70, "0"},
                         {43, "1e9"},
                         {10, "0"},
                         {20, "0"},
                         {42, "1"},
                         {10, "1e10"},
                         {20, "0"}});
    QImage image = frame(d);
    ASSERT_FALSE(image.isNull());
    view->viewTransform().setScale(1e-8);
    view->viewTransform().setCenter({5e9, -5e9});
    view->renderFrame(image);
    EXPECT_TRUE(lit(image, 50, 50));
    EXPECT_TRUE(lit(image, 50, 47)) << "half the width above the curve";
    EXPECT_TRUE(lit(image, 50, 53)) << "and below it";
    EXPECT_FALSE(inkNear(image, 50, 60));

    // Closer in, the width is a hundred thousand pixels: wider than any pen, it covers the view.
    view->viewTransform().setScale(1e-4);
    view->renderFrame(image);
    for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99)})
        EXPECT_TRUE(lit(image, corner.x(), corner.y())) << corner.x() << "," << corner.y();
}
