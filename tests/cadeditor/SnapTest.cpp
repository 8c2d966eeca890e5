// Object snaps: the point a pick takes near each kind of snap point, exact to 1e-9, and the
// marker that shows it while the mouse hovers.

#include <gtest/gtest.h>

#include <cmath>

#include <QImage>

#include "cadeditor/document/Document.h"
#include "cadeditor/tools/SnapSettings.h"
#include "cadeditor/view/CadView.h"
#include "tests/cadeditor/ToolDriver.h"

using namespace harness;
using cad::Point2;
using fixtures::arc;
using fixtures::circle;
using fixtures::line;

namespace {

// Each case loads a small DXF drawing, switches on at most one snap, clicks near a point and reads
// back the coordinates that were stored. The helpers below write the entities as DXF groups, and
// picked() plays the command and fetches the result from the end of model space. The table test
// compares those coordinates with the exact ones, while the marker test looks for the marker's
// colour in a grabbed frame.
struct SnapCase {
    const char* name;
    std::string entities;
    const char* snap;  // switched on; none: every snap off
    Point2 hover;
    Point2 expected;
    const char* from = nullptr;  // a Line's first point, for perpendicular feet
};

// The point a click at `hover` takes, as the Point command (or the Line command's second
// point) stores it.
Point2 picked(ToolDriver& d, const SnapCase& c) {
    if (c.from) {
        d.command(QStringLiteral("Line"));
        // The first point is typed, so it is exact and no snap can shift it; the perpendicular
        // foot is measured from it.
        d.type(QString::fromLatin1(c.from));
    } else {
        d.command(QStringLiteral("Point"));
    }
    d.click(c.hover);
    // The Line command goes on asking for points after the second, so Escape ends it before the
    // result is read.
    d.key(Qt::Key_Escape);
    const cad::Entity* last = d.editor.document().modelSpace().back().get();
    if (const auto* p = cad::entityCast<cad::PointEntity>(last))
        return p->position;
    if (const auto* l = cad::entityCast<cad::LineEntity>(last))
        return l->end;
    // ADD_FAILURE records the failure without leaving the function, so a value still has to be
    // returned.
    ADD_FAILURE() << "nothing was drawn";
    return {};
}

std::string xy(int code, double x, double y) {
    // DXF keeps y in the code ten above x. std::to_string writes six decimals, so finer digits are
    // lost: sqrt(0.5) goes in as 0.707107, but equal components round alike and the direction
    // stays at exactly 45 degrees.
    return fixtures::groups({{code, std::to_string(x)}, {code + 10, std::to_string(y)}});
}

std::string endless(const char* kind, Point2 base, Point2 direction) {
    return fixtures::groups({{0, kind}, {8, "0"}}) + xy(10, base.x, base.y) +
           xy(11, direction.x, direction.y);
}

std::string leader(Point2 a, Point2 b) {
    // Group 76 gives the number of vertices, which then follow as repeated 10/20 pairs.
    return fixtures::groups({{0, "LEADER"}, {8, "0"}, {71, "1"}, {76, "2"}}) + xy(10, a.x, a.y) +
           xy(10, b.x, b.y);
}

std::string face(Point2 a, Point2 b, Point2 c, Point2 d) {
    return fixtures::groups({{0, "3DFACE"}, {8, "0"}}) + xy(10, a.x, a.y) + xy(11, b.x, b.y) +
           xy(12, c.x, c.y) + xy(13, d.x, d.y);
}

// STANDARD's two elements one unit either side of the vertices.
std::string mline(Point2 a, Point2 b) {
    std::string text =
        fixtures::groups(
            {{0, "MLINE"}, {8, "0"}, {2, "STANDARD"}, {40, "2"}, {71, "1"}, {72, "2"}, {73, "2"}}) +
        xy(10, a.x, a.y);
    // The direction (1, 0) and the miter (0, 1) are fixed, so this only suits a multiline running
    // left to right. Each vertex then lists its two elements, at offsets 1 and -1, and the order
    // of the groups tells them apart.
    for (const Point2 p : {a, b})
        text += xy(11, p.x, p.y) + xy(12, 1, 0) + xy(13, 0, 1) +
                fixtures::groups({{74, "2"},
                                  {41, "1"},
                                  {41, "0"},
                                  {75, "0"},
                                  {74, "2"},
                                  {41, "-1"},
                                  {41, "0"},
                                  {75, "0"}});
    return text;
}

}  // namespace

TEST(cadSnaps, ThePickedPointIsTheExactSnapPoint) {
    // The line y = 1 meets the circle of radius 3 at x = sqrt(9 - 1).
    const double root8 = std::sqrt(8.0);
    // Arcs of radius 5 around (0, 0) and (6, 0) meet at x 3, y sqrt(25 - 9) = 4. The foot from (6,
    // 8), 10 units out, on the circle of radius 5 is halfway in, at (3, 4).
    const SnapCase cases[] = {
        {"endpoint", line(1, 1, 7, 3), "Endpoint", {7.3, 3.2}, {7, 3}},
        {"endpoint of an arc",
         arc(0, 0, 5, 30, 120),
         "Endpoint",
         {5 * std::cos(cad::kPi / 6) + 0.2, 2.4},
         {5 * std::cos(cad::kPi / 6), 2.5}},
        {"midpoint", line(1, 1, 7, 3), "Midpoint", {4.3, 2.3}, {4, 2}},
        {"midpoint of an arc",
         arc(0, 0, 5, 0, 90),
         "Midpoint",
         {3.4, 3.7},
         {5 / std::sqrt(2.0), 5 / std::sqrt(2.0)}},
        {"line/line", line(0, 0, 6, 6) + line(0, 6, 6, 0), "Intersection", {3.2, 2.8}, {3, 3}},
        {"line/circle",
         line(-10, 1, 10, 1) + circle(0, 0, 3),
         "Intersection",
         {2.6, 1.3},
         {root8, 1}},
        {"arc/arc",
         arc(0, 0, 5, 0, 180) + arc(6, 0, 5, 0, 180),
         "Intersection",
         {3.3, 4.2},
         {3, 4}},
        {"nearest", line(0, 0, 10, 5), "Nearest", {4.1, 2.3}, {4.2, 2.1}},
        {"perpendicular foot on a line", line(0, 0, 10, 0), "Normal", {2.3, 0.4}, {2, 0}, "2,5"},
        {"perpendicular foot on a circle", circle(0, 0, 5), "Normal", {2.8, 4.3}, {3, 4}, "6,8"},
        {"no snap on: the cursor itself", line(1, 1, 7, 3), nullptr, {7.3, 3.2}, {7.3, 3.2}},
        {"endpoint of a leader", leader({1, 1}, {7, 3}), "Endpoint", {1.2, 0.8}, {1, 1}},
        {"corner of a 3D face",
         face({0, 0}, {4, 0}, {4, 4}, {0, 4}),
         "Endpoint",
         {4.2, 3.9},
         {4, 4}},
        {"midpoint of a multiline's element",
         mline({0, 0}, {10, 0}),
         "Midpoint",
         {5.2, 1.3},
         {5, 1}},
        {"base of a ray", endless("RAY", {2, 2}, {1, 0}), "Endpoint", {2.2, 2.3}, {2, 2}},
        {"xline/line far from the xline's base",
         endless("XLINE", {100, 100}, {std::sqrt(0.5), std::sqrt(0.5)}) + line(0, 6, 6, 0),
         "Intersection",
         {3.2, 2.8},
         {3, 3}},
    };
    for (const SnapCase& c : cases) {
        // A new driver for each case keeps the drawing and the picked point of the last one from
        // offering snaps to this one.
        ToolDriver d;
        fixtures::Drawing drawing;
        drawing.entities = c.entities;
        d.load(drawing);
        if (c.snap)
            d.command(QStringLiteral("%1, on").arg(QString::fromLatin1(c.snap)));
        // The nearest point is the cursor's foot on the line: where the click lands exactly.
        Point2 expected = c.expected;
        if (!c.snap || QLatin1String(c.snap) == QLatin1String("Nearest")) {
            // A click lands on a whole pixel, so the hover point goes to the screen and back to
            // find where it really falls; the table's value is replaced.
            const Point2 at = d.editor.view().viewTransform().toWorld(d.screen(c.hover));
            expected = at;
            if (c.snap) {
                // Projects the point onto the line from (0, 0) to (10, 5), whose squared length is
                // 125: (4.1, 2.3) gives t = 52.5 / 125 = 0.42, the point (4.2, 2.1).
                const double t = (at.x * 10 + at.y * 5) / 125.0;
                expected = {10 * t, 5 * t};
            }
        }
        const Point2 p = picked(d, c);
        EXPECT_NEAR(p.x, expected.x, 1e-9) << c.name;
        EXPECT_NEAR(p.y, expected.y, 1e-9) << c.name;
    }
}

TEST(cadSnaps, TheMarkerShowsWhileHovering) {
    ToolDriver d;
    fixtures::Drawing drawing;
    drawing.entities = line(-10, 0, 10, 0);
    d.load(drawing);
    d.command(QStringLiteral("Endpoint, on"));
    // The command stays open through all three hovers, waiting for its first point.
    d.command(QStringLiteral("Line"));
    auto markerNear = [&](Point2 world) {
        const QImage frame = d.editor.view().grab().toImage();
        const QPoint c = d.screen(world);
        // Searches 17 by 17 pixels, wide enough to meet the marker's outline and not just its
        // centre.
        for (int y = c.y() - 8; y <= c.y() + 8; ++y)
            for (int x = c.x() - 8; x <= c.x() + 8; ++x) {
                const QColor p = frame.pixelColor(x, y);
                if (p.red() > 200 && p.green() > 150 && p.blue() < 80)  // the marker's amber
                    return true;
            }
        return false;
    };
    d.hover({9.7, 0.4});
    EXPECT_TRUE(markerNear({10, 0}));
    d.hover({0, 5});  // nothing to snap to
    // Looks where the marker was last seen, so one left behind after the cursor moved away would
    // fail.
    EXPECT_FALSE(markerNear({10, 0}));
    d.command(QStringLiteral("Endpoint, off"));
    // The same spot showed the marker before, so its absence now comes from the snap being off.
    d.hover({9.7, 0.4});
    EXPECT_FALSE(markerNear({10, 0}));
}
