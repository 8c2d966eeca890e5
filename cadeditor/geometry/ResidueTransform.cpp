/*
 * Moves the geometry kept in raw groups by overwriting numbers at their indexes. The multileader
 * pass tracks its nesting level from marker texts and maps points and lengths as it meets them.
 * Values that depend on each other, such as a rotation and its scale, the plane axes or the
 * block's matrix, are only noted by index and mapped after the pass. The table pass takes a
 * direction and a factor instead of a map.
 */
#include "cadeditor/geometry/ResidueTransform.h"

#include <cmath>
#include <optional>

namespace cad {

namespace {

// The entity's own subclass (the first after AcDbEntity), without its XDATA.
bool ownGroup(const RawGroup& g) {
    return g.subclass >= 2 && g.anchorCode != RawGroup::kRecordEnd;
}

// A zero or non-finite length gives (1, 0), so the result is a usable direction even then; (3, 4)
// gives (0.6, 0.8).
Point2 unit(Point2 v) {
    const double l = std::hypot(v.x, v.y);
    return l > 0 && std::isfinite(l) ? v * (1.0 / l) : Point2{1.0, 0.0};
}

// The point whose x is group i (code c): its y follows as c + 10.
bool pointAt(const RawGroups& groups, size_t i, Point2* p) {
    const RawGroup& x = groups[i];
    if (x.kind != RawGroup::Real || i + 1 >= groups.size())
        return false;
    // Code 10 pairs only with a 20 right behind it, 111 with a 121. On failure p keeps its value,
    // so a caller can preset a default.
    const RawGroup& y = groups[i + 1];
    if (y.kind != RawGroup::Real || y.code != x.code + 10)
        return false;
    *p = {x.real, y.real};
    return true;
}

void setPoint(RawGroups& groups, size_t i, Point2 p) {
    groups.setReal(i, p.x);
    groups.setReal(i + 1, p.y);
}

void mapPoint(RawGroups& groups, size_t i, const Affine& m) {
    Point2 p;
    if (pointAt(groups, i, &p))
        setPoint(groups, i, m.map(p));
}

// A unit direction stays one; returns how much the map stretched it.
double mapDirection(RawGroups& groups, size_t i, const Affine& m) {
    Point2 v;
    if (!pointAt(groups, i, &v))
        return m.scale();
    // Made unit before mapping, so that the length afterwards is the stretch alone: (0, 2) under a
    // map that doubles y is stored as (0, 1) and returns 2.
    const Point2 mapped = m.mapVector(unit(v));
    setPoint(groups, i, unit(mapped));
    return std::hypot(mapped.x, mapped.y);
}

void scaleReal(RawGroups& groups, size_t i, double s) {
    if (groups[i].kind == RawGroup::Real)
        groups.setReal(i, groups[i].real * s);
}

double angleOf(Point2 v) {
    return std::atan2(v.y, v.x);
}

// Where a block placement's rotation and scale groups are.
struct Placement {
    std::optional<size_t> scale, rotation;
};

void mapPlacementGroups(RawGroups& groups, const Placement& at, const Affine& m) {
    // A missing rotation counts as 0 and a missing scale as 1, so either group can be mapped
    // without the other.
    double rotation = at.rotation && groups[*at.rotation].kind == RawGroup::Real
                          ? groups[*at.rotation].real
                          : 0.0;
    Point2 scale{1.0, 1.0};
    const bool hasScale = at.scale && pointAt(groups, *at.scale, &scale);
    mapPlacement(rotation, scale.x, scale.y, m);
    if (at.rotation)
        groups.setReal(*at.rotation, rotation);
    if (hasScale)
        setPoint(groups, *at.scale, scale);
}

}  // namespace

void mapPlacement(double& rotation, double& scaleX, double& scaleY, const Affine& m) {
    // The first mapped axis gives the new rotation and x stretch; the second is measured along the
    // perpendicular of the first, which drops any shear. Mirroring x at rotation 0 gives x = (-1,
    // 0), a rotation of pi and newY = (0, -1), so y = (0, 1) yields a factor of -1.
    const Point2 x = m.mapVector({std::cos(rotation), std::sin(rotation)});
    const Point2 y = m.mapVector({-std::sin(rotation), std::cos(rotation)});
    const double turned = angleOf(x);
    const Point2 newY{-std::sin(turned), std::cos(turned)};
    rotation = turned;
    scaleX *= std::hypot(x.x, x.y);
    scaleY *= y.x * newY.x + y.y * newY.y;  // negative under a mirror
}

void transformMultiLeaderGroups(RawGroups& groups, const Affine& m) {
    const double s = m.scale();
    enum class Level { Top, Context, Leader, Line } level = Level::Top;
    bool inText = false, inBlock = false;
    Placement top, block;
    std::optional<size_t> axisX, axisY, reversed, matrix;
    // A dogleg's length follows the stretch of the direction read before it; until one is read,
    // the map's own scale stands in.
    double doglegStretch = s;
    for (size_t i = 0; i < groups.size(); ++i) {
        const RawGroup& g = groups[i];
        if (!ownGroup(g))
            continue;
        if (g.kind == RawGroup::Text) {
            // A leader opens only inside the context and a line only inside a leader. A closing
            // brace steps out by its code: 305 ends a line, 303 a leader, and another code returns
            // to the top.
            const std::string_view text = groups.text(g);
            if (g.code == 300 && text == "CONTEXT_DATA{")
                level = Level::Context;
            else if (g.code == 302 && text == "LEADER{" && level == Level::Context)
                level = Level::Leader;
            else if (g.code == 304 && text == "LEADER_LINE{" && level == Level::Leader)
                level = Level::Line;
            else if (text == "}")
                level = g.code == 305 ? Level::Leader : g.code == 303 ? Level::Context : Level::Top;
            continue;
        }
        // The level must be known because codes repeat with other meanings: 10 is the block scale
        // at the top, the base point in the context, a landing in a leader and a vertex in a line.
        switch (level) {
            case Level::Top:
                if (g.code == 10)
                    top.scale = i;
                else if (g.code == 43)
                    top.rotation = i;
                else if (g.code == 41 || g.code == 42 || g.code == 45)
                    scaleReal(groups, i, s);  // dogleg length, arrow size, overall scale
                break;
            case Level::Context:
                // Reading either flag clears the other, so at most one content kind is current. It
                // decides whether 42 counts as the text's rotation and 47 as the block's matrix.
                if (g.code == 290 && g.kind == RawGroup::Integer)
                    inText = g.integer != 0, inBlock = false;
                else if (g.code == 296 && g.kind == RawGroup::Integer)
                    inBlock = g.integer != 0, inText = false;
                switch (g.code) {
                    case 10:   // content base point
                    case 12:   // text location
                    case 15:   // block location
                    case 110:  // plane origin
                        mapPoint(groups, i, m);
                        break;
                    case 13:
                        mapDirection(groups, i, m);
                        break;
                    case 111:
                        axisX = i;
                        break;
                    case 112:
                        axisY = i;
                        break;
                    case 297:
                        reversed = i;
                        break;
                    case 16:
                        block.scale = i;
                        break;
                    case 46:
                        block.rotation = i;
                        break;
                    case 42:
                        if (inText && g.kind == RawGroup::Real) {
                            const double a = g.real;
                            groups.setReal(i, angleOf(m.mapVector({std::cos(a), std::sin(a)})));
                        }
                        break;
                    case 47:
                        if (inBlock && !matrix)
                            matrix = i;
                        break;
                    case 40:   // overall scale
                    case 41:   // text height
                    case 140:  // arrow size
                    case 145:  // landing gap
                    case 43:   // text width
                    case 44:   // text column height
                    case 142:  // column width, gutter, sizes
                    case 143:
                    case 144:
                        scaleReal(groups, i, s);
                        break;
                    default:
                        break;
                }
                break;
            case Level::Leader:
                if (g.code == 10 || g.code == 12 || g.code == 13)
                    mapPoint(groups, i, m);  // landing, break start and end
                else if (g.code == 11)
                    doglegStretch = mapDirection(groups, i, m);
                else if (g.code == 40)
                    scaleReal(groups, i, doglegStretch);
                break;
            case Level::Line:
                if (g.code == 10 || g.code == 11 || g.code == 12)
                    mapPoint(groups, i, m);  // vertices, break start and end
                break;
        }
    }
    mapPlacementGroups(groups, top, m);
    mapPlacementGroups(groups, block, m);
    // Read before mapDirection overwrites them, since the handedness test needs both old axes.
    Point2 x{1, 0}, y{0, 1};
    const bool axes = axisX && axisY && pointAt(groups, *axisX, &x) && pointAt(groups, *axisY, &y);
    if (axisX)
        mapDirection(groups, *axisX, m);
    if (axisY)
        mapDirection(groups, *axisY, m);
    // The plane's normal stays the drawing's: a mirror turns the axes round it.
    if (axes && reversed && groups[*reversed].kind == RawGroup::Integer) {
        // A negative cross product means the mapped axes run clockwise: (1, 0) and (0, 1) mirrored
        // in x become (-1, 0) and (0, 1), giving -1 and a flag of 1.
        const Point2 mx = m.mapVector(x), my = m.mapVector(y);
        groups.setInteger(*reversed, mx.x * my.y - mx.y * my.x < 0 ? 1 : 0);
    }
    // The block's transform (16 numbers, row by row, acting on columns) goes after the map.
    if (matrix && *matrix + 16 <= groups.size()) {
        // All sixteen are copied first, because each result mixes old values from several rows. A
        // group of another code or kind stops here with the matrix unchanged.
        double d[16];
        for (int k = 0; k < 16; ++k) {
            const RawGroup& g = groups[*matrix + k];
            if (g.code != 47 || g.kind != RawGroup::Real)
                return;
            d[k] = g.real;
        }
        // The map as the top three rows of a 4x4 matrix, z kept. Its last row would be 0 0 0 1, so
        // the last four numbers stay unwritten. For dx = 5 and a matrix ending in 0 0 0 1, a pure
        // shift adds 5 to d[3] and leaves d[0] to d[2].
        const double a[3][4] = {{m.m11, m.m12, 0, m.dx}, {m.m21, m.m22, 0, m.dy}, {0, 0, 1, 0}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                double v = 0;
                for (int k = 0; k < 4; ++k)
                    v += a[r][k] * d[k * 4 + c];
                groups.setReal(*matrix + r * 4 + c, v);
            }
    }
}

void transformTableGroups(RawGroups& groups, Point2 direction, double scale) {
    bool inTable = false;
    bool directionDone = false;
    for (size_t i = 0; i < groups.size(); ++i) {
        const RawGroup& g = groups[i];
        if (g.code == 100) {
            inTable = groups.text(g) == "AcDbTable";
            continue;
        }
        // A group counts under the AcDbTable mark or from the third subclass on; either is enough.
        if (!inTable && g.subclass < 3)
            continue;
        if (g.anchorCode == RawGroup::kRecordEnd)
            continue;
        switch (g.code) {
            case 11: {
                Point2 old;
                // The old value only proves that a pair is there; an 11 without one leaves the
                // turn to the next.
                if (!directionDone && pointAt(groups, i, &old)) {
                    // Only the table's own direction: later 11s belong to cell contents.
                    setPoint(groups, i, unit(direction));
                    directionDone = true;
                }
                break;
            }
            case 140:  // cell text height
            case 141:  // row height
            case 142:  // column width
            case 144:  // cell block scale
                if (scale != 1.0)
                    scaleReal(groups, i, scale);
                break;
            default:
                break;
        }
    }
}

}  // namespace cad
