// The modify commands and dimensions driven as a member drives them, the results read back by
// ezdxf with their exact geometry.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/cadeditor/EditorHarness.h"
#include "tests/cadeditor/ToolDriver.h"

using namespace harness;
using cad::Point2;

namespace {

// Absolute tolerance for coordinates, radii and angles in degrees alike. Several tests below write
// 1e-9 out themselves, so changing this constant does not change them.
constexpr double kExact = 1e-9;

// Two points do not end the Line command, so the final Return closes it. The caller gets one
// segment and can start its next command at once.
void drawLine(ToolDriver& d, const QString& from, const QString& to) {
    d.command(QStringLiteral("Line"));
    d.type(from);
    d.type(to);
    d.key(Qt::Key_Return);
}

// Counts from zero in the order the entities are read back, so the tests that pass nth also pin
// down where a command puts its new pieces. nth is a copy, and counting it down does not touch the
// caller's value.
QJsonObject ofType(const QJsonArray& entities, const QString& type, int nth = 0) {
    // The && stops at a wrong type, so nth drops on matching entities alone. With LINE, CIRCLE,
    // LINE and nth = 1, the first line lowers it to 0, the circle leaves it, and the second line
    // is returned.
    for (const QJsonValue& v : entities)
        if (v.toObject()["type"].toString() == type && nth-- == 0)
            return v.toObject();
    // ADD_FAILURE marks the test failed but does not leave it. The caller goes on with an empty
    // object, whose missing keys read as 0, false or an empty string, so further failures may
    // follow from this one.
    ADD_FAILURE() << "no " << type.toStdString() << " #" << nth;
    return {};
}

}  // namespace

// The circle crosses the line at x = -5 and x = 5. A pick at x = 3 lies between the two cuts, so
// the middle goes and the outer pieces stay as two lines; with the untouched circle that makes
// three entities.
TEST(cadModifyTools, TrimALineAtACircle) {
    ToolDriver d;
    drawLine(d, QStringLiteral("-20,0"), QStringLiteral("20,0"));
    d.command(QStringLiteral("Circle"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("5"));
    d.command(QStringLiteral("Trim"));
    d.key(Qt::Key_Return);  // every object is a cutting edge
    // The prompt shows that choosing edges is over, so the click that follows names the object to
    // cut and not another cutting edge.
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("자를 객체"))) << d.prompt().toStdString();
    d.click({3, 0});  // the part inside the circle
    d.key(Qt::Key_Return);
    const QJsonArray e = d.entities();
    ASSERT_EQ(e.size(), 3);
    expectPoint(ofType(e, "LINE", 0)["start"], -20, 0);
    expectPoint(ofType(e, "LINE", 0)["end"], -5, 0);
    expectPoint(ofType(e, "LINE", 1)["start"], 5, 0);
    expectPoint(ofType(e, "LINE", 1)["end"], 20, 0);
    EXPECT_EQ(ofType(e, "CIRCLE")["radius"].toDouble(), 5.0);
}

// The lines cross at the origin and overshoot it by 5. The clicks at 12 choose the sides to keep,
// so the overshoots go and each line now starts 5 from the corner, where the arc touches it: (5,0)
// and (0,5), with the centre at (5,5).
TEST(cadModifyTools, FilletOfRadiusFiveBetweenLinesAtRightAngles) {
    ToolDriver d;
    drawLine(d, QStringLiteral("-5,0"), QStringLiteral("20,0"));
    drawLine(d, QStringLiteral("0,-5"), QStringLiteral("0,20"));
    d.command(QStringLiteral("Fillet"));
    // R sets the radius inside the running command, which then goes on to the two picks. The
    // second pick completes it, so no Return is needed.
    d.type(QStringLiteral("R"));
    d.type(QStringLiteral("5"));
    d.click({12, 0});
    d.click({0, 12});
    EXPECT_TRUE(d.idle());
    const QJsonArray e = d.entities();
    ASSERT_EQ(e.size(), 3);
    expectPoint(ofType(e, "LINE", 0)["start"], 5, 0);
    expectPoint(ofType(e, "LINE", 0)["end"], 20, 0);
    expectPoint(ofType(e, "LINE", 1)["start"], 0, 5);
    expectPoint(ofType(e, "LINE", 1)["end"], 0, 20);
    const QJsonObject arc = ofType(e, "ARC");
    expectPoint(arc["center"], 5, 5);
    EXPECT_NEAR(arc["radius"].toDouble(), 5, kExact);
    // Arcs run counter-clockwise: from the centre (5,5), 180° points to (0,5) on the upright line
    // and 270° to (5,0) on the level one.
    EXPECT_NEAR(arc["start_angle"].toDouble(), 180, kExact);
    EXPECT_NEAR(arc["end_angle"].toDouble(), 270, kExact);
}

TEST(cadModifyTools, RotateByAPolarPointRelativeToTheBase) {
    ToolDriver d;
    drawLine(d, QStringLiteral("2,1"), QStringLiteral("12,1"));
    // Selectall runs first, so Rotate starts with its objects already chosen and the next input is
    // the base point.
    d.command(QStringLiteral("Selectall, Rotate"));
    d.type(QStringLiteral("2,1"));
    // The point is 4 away from the base at 30°. Its direction alone gives the rotation; the
    // distance 4 does not scale the line, which stays 10 long.
    d.type(QStringLiteral("@4<30"));
    const QJsonObject line = ofType(d.entities(), "LINE");
    expectPoint(line["start"], 2, 1);
    expectPoint(line["end"], 2 + 10 * std::cos(cad::kPi / 6), 1 + 10 * std::sin(cad::kPi / 6));
}

TEST(cadModifyTools, LinearDimensionStoredWithItsBlock) {
    ToolDriver d;
    d.command(QStringLiteral("Dimension"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("30,10"));
    d.type(QStringLiteral("15,-8"));  // below both points: a horizontal dimension
    const QJsonObject dim = ofType(d.entities(), "DIMENSION");
    // DXF numbers a linear dimension 0, an aligned one 1 and a radius one 4.
    EXPECT_EQ(dim["dimtype"].toInt(), 0);
    expectPoint(dim["defpoint2"], 0, 0);
    expectPoint(dim["defpoint3"], 30, 10);
    // The dimension line's height comes from the third point and its x from the second measured
    // point, giving (30,-8). The measurement is the x distance alone, so the 10 between the
    // heights does not count.
    expectPoint(dim["defpoint"], 30, -8);
    EXPECT_NEAR(dim["measurement"].toDouble(), 30, kExact);
    // A DXF dimension names the block that holds its drawn picture; names beginning with *D are
    // those of anonymous dimension blocks.
    EXPECT_TRUE(dim["geometry"].toString().startsWith(QStringLiteral("*D")));
    EXPECT_TRUE(dim["anonymous"].toBool());
    QStringList kinds;
    for (const QJsonValue& v : dim["block"].toArray())
        kinds << v.toObject()["type"].toString();
    // Two extension lines and the dimension line, then two solid arrowheads and one text. The text
    // count is an ASSERT because the next check reads that text.
    EXPECT_EQ(kinds.count(QStringLiteral("LINE")), 3) << kinds.join(' ').toStdString();
    EXPECT_EQ(kinds.count(QStringLiteral("SOLID")), 2);
    ASSERT_EQ(kinds.count(QStringLiteral("MTEXT")), 1);
    EXPECT_EQ(ofType(dim["block"].toArray(), "MTEXT")["text"].toString(), QStringLiteral("30"));
}

TEST(cadModifyTools, MirrorOfATextKeepsItReadable) {
    ToolDriver d;
    fixtures::Drawing drawing;
    drawing.entities =
        fixtures::groups({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2.5"}, {1, "ABC"}});
    d.load(drawing);
    d.command(QStringLiteral("Selectall, Mirror"));
    d.type(QStringLiteral("10,-5"));
    d.type(QStringLiteral("10,5"));
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("지우"))) << d.prompt().toStdString();
    // Yes to erasing the source, so one text is left and not two.
    d.type(QStringLiteral("Y"));
    const QJsonArray e = d.entities();
    ASSERT_EQ(e.size(), 1);
    const QJsonObject text = e[0].toObject();
    EXPECT_EQ(text["text"].toString(), QStringLiteral("ABC"));
    // The axis is x = 10, so the left end at x = 0 lands at x = 20. The letters are not reversed:
    // the text keeps rotation 0 and becomes right-aligned (halign 2) at (20,0), so it fills the
    // mirrored box.
    EXPECT_NEAR(text["rotation"].toDouble(), 0, kExact);
    // Its box mirrored: it now ends where it began, mirrored.
    EXPECT_EQ(text["halign"].toInt(), 2);
    expectPoint(text["align_point"], 20, 0);
}

TEST(cadModifyTools, MoveAndCopyBySnappedPoints) {
    ToolDriver d;
    d.command(QStringLiteral("Rectangle"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("4,2"));
    drawLine(d, QStringLiteral("10,10"), QStringLiteral("20,10"));
    d.command(QStringLiteral("Endpoint, on"));
    d.click({2, 0});  // the rectangle, picked before the command
    d.command(QStringLiteral("Move"));
    // The snapped points are (4,2) and (20,10), a shift of (16,8), which takes the corner at (0,0)
    // to (16,8). Without the snap the raw clicks would give (15.5,7.9).
    d.click({4.2, 2.3});    // base: its corner, snapped
    d.click({19.7, 10.2});  // onto the line's end, snapped
    d.command(QStringLiteral("Endpoint, off"));
    d.command(QStringLiteral("Selectall, CopyObject"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("@0,-30"));
    // Both offsets count from the base point, not from the previous copy: the corner's y goes from
    // 8 to -22 and then to -52. Chained offsets would put the second copy at -82.
    d.type(QStringLiteral("@0,-60"));  // and again
    d.key(Qt::Key_Return);
    const QJsonArray e = d.entities();
    ASSERT_EQ(e.size(), 6);
    expectPoint(ofType(e, "LWPOLYLINE", 0)["points"].toArray()[0], 16, 8);
    expectPoint(ofType(e, "LWPOLYLINE", 1)["points"].toArray()[0], 16, -22);
    expectPoint(ofType(e, "LWPOLYLINE", 2)["points"].toArray()[0], 16, -52);
    expectPoint(ofType(e, "LINE", 2)["end"], 20, -50);
}

TEST(cadModifyTools, ScaleExtendAndBreak) {
    ToolDriver d;
    drawLine(d, QStringLiteral("0,0"), QStringLiteral("5,0"));     // to extend
    drawLine(d, QStringLiteral("12,-5"), QStringLiteral("12,5"));  // the boundary
    d.command(QStringLiteral("Circle"));
    d.type(QStringLiteral("-20,0"));
    d.type(QStringLiteral("4"));
    // Selects the first line alone, so Scale leaves the boundary and the circle as they are. The
    // factor 1.5 about the origin moves its end from x = 5 to x = 7.5.
    d.click({4, 0});
    d.command(QStringLiteral("Scale"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("1.5"));
    d.command(QStringLiteral("Extend"));
    d.click({12, 3});
    d.key(Qt::Key_Return);  // the boundary chosen
    // The line now runs from 0 to 7.5, so x = 6 is nearer its right end, and that end grows to the
    // boundary at x = 12.
    d.click({6, 0});        // near the end that grows
    d.key(Qt::Key_Return);
    d.command(QStringLiteral("Break"));
    d.click({-16, 0});                // on the circle at 0°: the first point
    d.type(QStringLiteral("-20,4"));  // to 90°: that quarter goes
    const QJsonArray e = d.entities();
    expectPoint(ofType(e, "LINE", 0)["end"], 12, 0);
    const QJsonObject arc = ofType(e, "ARC");
    EXPECT_NEAR(arc["start_angle"].toDouble(), 90, 1e-9);
    // A full turn may be stored as 0 or 360, so the remainder is compared. Break removes the part
    // counter-clockwise from the first point to the second, which leaves 90° to 360°.
    EXPECT_NEAR(std::fmod(arc["end_angle"].toDouble(), 360.0), 0, 1e-9);
    // Breaking a line at one point splits it there.
    d.command(QStringLiteral("Break"));
    d.click({12, 1});
    d.key(Qt::Key_Return);
    const QJsonArray after = d.entities();
    ASSERT_EQ(after.size(), 4);
    expectPoint(ofType(after, "LINE", 1)["end"], 12, 1);
    expectPoint(ofType(after, "LINE", 2)["start"], 12, 1);
}

TEST(cadModifyTools, ExplodeInsertsPolylinesAndDimensions) {
    ToolDriver d;
    fixtures::Drawing drawing;
    drawing.blocks = fixtures::block(
        "Mark", 0, 0,
        fixtures::groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}) +
            fixtures::groups({{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}}));
    // The insert doubles the block, turns it by 90° and puts it at (10,0). The block line's end
    // goes from (1,0) to (2,0), then (0,2), then (10,2), and the circle's radius from 1 to 2.
    drawing.entities = fixtures::groups({{0, "INSERT"},
                                         {8, "0"},
                                         {2, "Mark"},
                                         {10, "10"},
                                         {20, "0"},
                                         {41, "2"},
                                         {42, "2"},
                                         {50, "90"}});
    d.load(drawing);
    d.command(QStringLiteral("Polyline"));
    // A switches to arc segments and the empty input ends the polyline. The arc leaves (5,0) in
    // the direction of the first segment and ends at (5,5), so it is a half circle about (5,2.5).
    for (const char* p : {"0,0", "5,0", "A", "5,5", ""})
        d.type(QString::fromLatin1(p));
    d.command(QStringLiteral("Dimension"));
    for (const char* p : {"0,-10", "8,-10", "4,-15"})
        d.type(QString::fromLatin1(p));
    d.command(QStringLiteral("Selectall, Explode"));
    EXPECT_TRUE(d.history().contains(QStringLiteral("객체 3개를 분해")));
    const QJsonArray e = d.entities();
    QStringList kinds;
    for (const QJsonValue& v : e)
        kinds << v.toObject()["type"].toString();
    // Sorting makes the list independent of the order in which the pieces are stored.
    kinds.sort();
    // The insert's line and circle (turned and doubled), the polyline's line and arc, the
    // dimension's three lines, two arrowheads and text.
    EXPECT_EQ(kinds, (QStringList{"ARC", "CIRCLE", "LINE", "LINE", "LINE", "LINE", "LINE", "MTEXT",
                                  "SOLID", "SOLID"}));
    expectPoint(ofType(e, "LINE", 0)["end"], 10, 2);
    EXPECT_NEAR(ofType(e, "CIRCLE")["radius"].toDouble(), 2, 1e-9);
    const QJsonObject arc = ofType(e, "ARC");
    expectPoint(arc["center"], 5, 2.5);
    EXPECT_NEAR(arc["radius"].toDouble(), 2.5, 1e-9);
}

TEST(cadModifyTools, AlignedVerticalAndRadiusDimensions) {
    ToolDriver d;
    d.command(QStringLiteral("Circle"));
    d.type(QStringLiteral("50,0"));
    d.type(QStringLiteral("7.25"));
    d.command(QStringLiteral("Dimension"));
    // A chooses the aligned form, which measures the straight distance: 30 and 40 give 50. The
    // next dimension has the same two points but measures height alone, 40.
    for (const char* p : {"A", "0,0", "30,40", "10,30"})
        d.type(QString::fromLatin1(p));
    d.command(QStringLiteral("Dimension"));
    for (const char* p : {"0,0", "30,40", "45,20"})  // to the right: vertical
        d.type(QString::fromLatin1(p));
    d.command(QStringLiteral("Dimension"));
    d.type(QStringLiteral("R"));
    // The circle's rightmost point, 50 + 7.25. The stored defpoint is the centre, not this pick.
    d.click({57.25, 0});
    d.type(QStringLiteral("65,0"));
    const QJsonArray e = d.entities();
    const QJsonObject aligned = ofType(e, "DIMENSION", 0);
    EXPECT_EQ(aligned["dimtype"].toInt(), 1);
    EXPECT_NEAR(aligned["measurement"].toDouble(), 50, 1e-9);
    const QJsonObject vertical = ofType(e, "DIMENSION", 1);
    EXPECT_EQ(vertical["dimtype"].toInt(), 0);
    EXPECT_NEAR(vertical["angle"].toDouble(), 90, 1e-9);
    EXPECT_NEAR(vertical["measurement"].toDouble(), 40, 1e-9);
    const QJsonObject radius = ofType(e, "DIMENSION", 2);
    EXPECT_EQ(radius["dimtype"].toInt(), 4);
    EXPECT_NEAR(radius["measurement"].toDouble(), 7.25, 1e-9);
    expectPoint(radius["defpoint"], 50, 0);
    EXPECT_EQ(ofType(radius["block"].toArray(), "MTEXT")["text"].toString(),
              QStringLiteral("R7.25"));
    // Three blocks, one each, under names no other block has.
    EXPECT_NE(aligned["geometry"], vertical["geometry"]);
    EXPECT_NE(vertical["geometry"], radius["geometry"]);
}

TEST(cadModifyTools, EveryChangeIsReportedWhenSubscribed) {
    ToolDriver d;
    for (const char* event : {"OnCreateEntities", "OnDeleteEntities"})
        d.editor.ProcessXML(envelope(QStringLiteral("<signtoevent Event=\"%1\" Enabled=\"True\"/>")
                                         .arg(QString::fromLatin1(event))));
    ReportLog log(d.editor);
    drawLine(d, QStringLiteral("0,0"), QStringLiteral("10,0"));
    ASSERT_EQ(log.of(QStringLiteral("OnCreateEntities")).size(), 1u);
    d.command(QStringLiteral("Circle"));
    d.type(QStringLiteral("5,0"));
    d.type(QStringLiteral("2"));
    // Drops the reports of the line and the circle, so the counts below belong to Trim alone.
    log.clear();
    d.command(QStringLiteral("Trim"));
    d.key(Qt::Key_Return);
    d.click({5, 0});
    d.key(Qt::Key_Return);
    // The line gave way to two shorter ones.
    ASSERT_EQ(log.of(QStringLiteral("OnDeleteEntities")).size(), 1u);
    EXPECT_EQ(log.of(QStringLiteral("OnDeleteEntities"))[0].count, 1);
    ASSERT_EQ(log.of(QStringLiteral("OnCreateEntities")).size(), 1u);
    EXPECT_EQ(log.of(QStringLiteral("OnCreateEntities"))[0].count, 2);
    log.clear();
    // One Undo takes back the whole Trim, so the counts swap: two pieces deleted, one line
    // created.
    d.command(QStringLiteral("Undo"));
    EXPECT_EQ(log.of(QStringLiteral("OnDeleteEntities"))[0].count, 2);
    EXPECT_EQ(log.of(QStringLiteral("OnCreateEntities"))[0].count, 1);
}

namespace {

// Takes y before x, as atan2 does. The result lies between -180 and 180; the points used here are
// above the x axis, so it matches the 0 to 360 angles read back.
double degrees(double y, double x) {
    return std::atan2(y, x) * 180 / cad::kPi;
}

}  // namespace

// Trim and extend of arcs, circles and polylines, and a fillet between a line and an arc,
// each on a drawing of its own.
TEST(cadModifyTools, CutsOfArcsCirclesAndPolylines) {
    // The x of the last case's fillet centre: 9 from the origin at height 4, so the square root of
    // 81 - 16, about 8.06.
    const double root65 = std::sqrt(65.0);
    struct Case {
        const char* name;
        std::string entities;
        std::function<void(ToolDriver&)> drive;
        std::function<void(const QJsonArray&)> check;
    };
    // The pick is captured by value because the returned function runs later, in the loop at the
    // end, when the parameter is gone.
    auto trimAt = [](Point2 pick) {
        return [pick](ToolDriver& d) {
            d.command(QStringLiteral("Trim"));
            d.key(Qt::Key_Return);
            d.click(pick);
            d.key(Qt::Key_Return);
        };
    };
    // The first point chooses the boundary; the second must lie near the end that is to grow.
    auto extendAt = [](Point2 boundary, Point2 pick) {
        return [boundary, pick](ToolDriver& d) {
            d.command(QStringLiteral("Extend"));
            d.click(boundary);
            d.key(Qt::Key_Return);
            d.click(pick);
            d.key(Qt::Key_Return);
        };
    };
    const std::vector<Case> cases = {
        {"an arc trimmed at a line: the part right of x = 5 goes",
         fixtures::arc(0, 0, 10, 0, 90) + fixtures::line(5, -2, 5, 12), trimAt({9.51, 3.09}),
         [](const QJsonArray& e) {
             // At radius 10 the line x = 5 is met where the cosine is 0.5, at 60°. The pick lies
             // at about 18°, so 0° to 60° goes.
             const QJsonObject arc = ofType(e, "ARC");
             EXPECT_NEAR(arc["start_angle"].toDouble(), 60, kExact);
             EXPECT_NEAR(arc["end_angle"].toDouble(), 90, kExact);
         }},
        {"a circle trimmed at a chord: its top goes, an arc is left",
         fixtures::circle(0, 0, 5) + fixtures::line(-10, 3, 10, 3), trimAt({0, 5}),
         [](const QJsonArray& e) {
             ASSERT_EQ(e.size(), 2);
             const QJsonObject arc = ofType(e, "ARC");
             EXPECT_NEAR(arc["radius"].toDouble(), 5, kExact);
             // The chord y = 3 meets the circle at x = -4 and x = 4. What is left runs from about
             // 143° through the bottom to about 37°, so the start angle is greater than the end.
             EXPECT_NEAR(arc["start_angle"].toDouble(), degrees(3, -4), kExact);
             EXPECT_NEAR(arc["end_angle"].toDouble(), degrees(3, 4), kExact);
         }},
        {"a polyline trimmed at a line: its first half segment goes",
         fixtures::polyline({{0, 0}, {20, 0}, {20, 10}}) + fixtures::line(10, -5, 10, 5),
         trimAt({5, 0}),
         [](const QJsonArray& e) {
             const QJsonArray p = ofType(e, "LWPOLYLINE")["points"].toArray();
             ASSERT_EQ(p.size(), 3);
             expectPoint(p[0], 10, 0);
             expectPoint(p[1], 20, 0);
             expectPoint(p[2], 20, 10);
         }},
        {"an arc extended counter-clockwise to a line",
         fixtures::arc(0, 0, 10, 0, 60) + fixtures::line(-5, -12, -5, 12),
         extendAt({-5, 6}, {5.2, 8.5}),
         [](const QJsonArray& e) {
             const QJsonObject arc = ofType(e, "ARC");
             EXPECT_NEAR(arc["start_angle"].toDouble(), 0, kExact);
             // The line x = -5 meets the arc's circle at 120° and 240°. Growing from 60°, the end
             // stops at the first.
             EXPECT_NEAR(arc["end_angle"].toDouble(), 120, kExact);
         }},
        {"a polyline's last segment extended to a line",
         fixtures::polyline({{0, 0}, {10, 0}, {10, 5}}) + fixtures::line(0, 12, 20, 12),
         extendAt({15, 12}, {10, 4.5}),
         [](const QJsonArray& e) {
             const QJsonArray p = ofType(e, "LWPOLYLINE")["points"].toArray();
             ASSERT_EQ(p.size(), 3);
             expectPoint(p[0], 0, 0);
             // The last vertex moves from (10,5) to (10,12); no vertex is added.
             expectPoint(p[2], 10, 12);
         }},
        {"a fillet of radius 1 between a line and an arc",
         fixtures::arc(0, 0, 10, 0, 90) + fixtures::line(-5, 3, 20, 3),
         [](ToolDriver& d) {
             d.command(QStringLiteral("Fillet"));
             d.type(QStringLiteral("R"));
             d.type(QStringLiteral("1"));
             d.click({2, 3});
             // The arc's point at 60°. Line and arc cross near (9.54,3), and the picks keep the
             // line's left part and the arc's upper part.
             d.click({5, 10 * std::sin(cad::kPi / 3)});
         },
         [root65](const QJsonArray& e) {
             ASSERT_EQ(e.size(), 3);
             // Tangent to the line from above and to the arc from inside: its centre 1 above
             // the line and 9 from the arc's.
             const QJsonObject fillet = ofType(e, "ARC", 1);
             expectPoint(fillet["center"], root65, 4);
             EXPECT_NEAR(fillet["radius"].toDouble(), 1, kExact);
             const QJsonObject line = ofType(e, "LINE");
             expectPoint(line["start"], -5, 3);
             expectPoint(line["end"], root65, 3);
             const QJsonObject arc = ofType(e, "ARC", 0);
             EXPECT_NEAR(arc["start_angle"].toDouble(), degrees(4, root65), kExact);
             EXPECT_NEAR(arc["end_angle"].toDouble(), 90, kExact);
         }},
    };
    for (const Case& c : cases) {
        // Adds the case's name to failures raised inside the shared lambdas, whose own lines do
        // not tell which case ran.
        SCOPED_TRACE(c.name);
        ToolDriver d;
        fixtures::Drawing drawing;
        drawing.entities = c.entities;
        d.load(drawing);
        c.drive(d);
        EXPECT_TRUE(d.idle()) << d.prompt().toStdString();
        // An ASSERT inside a check leaves that lambda alone, so the remaining cases still run.
        c.check(d.entities());
    }
}
