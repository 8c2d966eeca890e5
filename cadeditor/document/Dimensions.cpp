#include "cadeditor/document/Dimensions.h"

#include <cmath>

namespace cad {

namespace {

double dot(Point2 a, Point2 b) {
    return a.x * b.x + a.y * b.y;
}
Point2 unit(Point2 v) {
    const double len = std::hypot(v.x, v.y);
    return len > 0 ? v * (1.0 / len) : Point2{1, 0};
}
Point2 perpendicular(Point2 v) {
    return {-v.y, v.x};
}

std::unique_ptr<Entity> line(Point2 a, Point2 b) {
    auto e = std::make_unique<LineEntity>();
    e->start = a;
    e->end = b;
    e->color.index = EntityColor::kByBlock;
    return e;
}

// A closed filled arrowhead with its tip at tip, pointing along direction.
std::unique_ptr<Entity> arrow(Point2 tip, Point2 direction, double size) {
    const Point2 back = tip - direction * size;
    const Point2 side = perpendicular(direction) * (size / 6.0);
    auto e = std::make_unique<SolidEntity>();
    e->corners[0] = tip;
    e->corners[1] = back + side;
    e->corners[2] = back - side;
    e->corners[3] = back - side;
    e->color.index = EntityColor::kByBlock;
    return e;
}

// Text direction along v that reads from the left or from below.
Point2 readable(Point2 v) {
    return v.x < -1e-12 || (std::abs(v.x) <= 1e-12 && v.y < 0) ? v * -1.0 : v;
}

std::unique_ptr<Entity> label(const QString& text, Point2 middle, Point2 along, double height) {
    auto e = std::make_unique<MTextEntity>();
    e->position = middle;
    e->height = height;
    e->attachment = 5;  // middle centre
    e->rotation = std::atan2(along.y, along.x) * 180.0 / kPi;
    if (std::abs(e->rotation) < 1e-12)
        e->rotation = 0.0;
    e->text = text;
    e->color.index = EntityColor::kByBlock;
    return e;
}

// Where a dimension line through location, along dir, passes the point p.
Point2 onDimensionLine(Point2 p, Point2 location, Point2 dir) {
    const Point2 n = perpendicular(dir);
    return p + n * dot(location - p, n);
}

double textHeightOf(const DimensionStyle& s) {
    return s.textHeight * s.scale;
}

// The text's middle, a gap above the middle of the dimension line.
Point2 textMiddle(Point2 a, Point2 b, double height, double gap) {
    const Point2 along = readable(unit(b - a));
    const Point2 up = perpendicular(along);
    return (a + b) * 0.5 + up * (gap + height / 2);
}

DimensionEntity linearLike(int type, Point2 first, Point2 second, Point2 location, Point2 dir) {
    DimensionEntity d;
    d.dimType = type;
    d.flags = 32;  // the block belongs to this dimension alone
    d.point13 = first;
    d.point14 = second;
    d.definitionPoint = onDimensionLine(second, location, dir);
    const Point2 d1 = onDimensionLine(first, location, dir);
    const DimensionStyle style;
    d.textMidpoint = textMiddle(d1, d.definitionPoint, textHeightOf(style), style.textGap);
    return d;
}

}  // namespace

DimensionEntity linearDimension(Point2 first, Point2 second, Point2 location, double angleDeg) {
    const double a = degToRad(angleDeg);
    DimensionEntity d = linearLike(0, first, second, location, {std::cos(a), std::sin(a)});
    d.angle = angleDeg;
    return d;
}

DimensionEntity alignedDimension(Point2 first, Point2 second, Point2 location) {
    DimensionEntity d = linearLike(1, first, second, location, unit(second - first));
    d.angle = std::atan2(second.y - first.y, second.x - first.x) * 180.0 / kPi;
    return d;
}

DimensionEntity radiusDimension(Point2 center, double radius, Point2 location) {
    DimensionEntity d;
    d.dimType = 4;
    d.flags = 32;
    d.definitionPoint = center;
    d.point15 = center + unit(location - center) * radius;
    d.textMidpoint = location;
    d.leaderLength = std::max(0.0, distance(center, location) - radius);
    return d;
}

double dimensionMeasurement(const DimensionEntity& d) {
    switch (d.dimType) {
        case 0: {
            const double a = degToRad(d.angle);
            return std::abs(dot(d.point14 - d.point13, {std::cos(a), std::sin(a)}));
        }
        case 1:
            return distance(d.point13, d.point14);
        case 3:
        case 4:
            return distance(d.definitionPoint, d.point15);
        default:
            return 0.0;
    }
}

QString measurementText(const DimensionEntity& d) {
    QString text = QString::number(dimensionMeasurement(d), 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return d.dimType == 4 ? QStringLiteral("R") + text : text;
}

EntityList dimensionPicture(const DimensionEntity& d, const DimensionStyle& style) {
    EntityList out;
    const double arrowSize = style.arrowSize * style.scale;
    const double height = textHeightOf(style);
    const double gap = style.textGap * style.scale;
    if (d.dimType == 4 || d.dimType == 3) {
        const Point2 center = d.definitionPoint, onCurve = d.point15;
        const Point2 out1 = unit(onCurve - center);
        const double radius = distance(center, onCurve);
        const double reach = distance(center, d.textMidpoint);
        const Point2 end = reach > radius ? d.textMidpoint : onCurve;
        out.push_back(line(center, end));
        out.push_back(arrow(onCurve, out1, arrowSize));
        Point2 middle = reach > radius ? d.textMidpoint : (center + onCurve) * 0.5;
        const Point2 along = readable(out1);
        middle = middle + perpendicular(along) * (gap + height / 2);
        out.push_back(label(measurementText(d), middle, along, height));
        return out;
    }
    Point2 dir;
    if (d.dimType == 0) {
        const double a = degToRad(d.angle);
        dir = {std::cos(a), std::sin(a)};
    } else {
        dir = unit(d.point14 - d.point13);
    }
    const Point2 d2 = d.definitionPoint;
    const Point2 d1 = onDimensionLine(d.point13, d2, dir);
    const double extensionOffset = style.extensionOffset * style.scale;
    const double extensionBeyond = style.extensionBeyond * style.scale;
    for (const auto& [origin, foot] : {std::pair{d.point13, d1}, std::pair{d.point14, d2}}) {
        if (distance(origin, foot) <= extensionOffset)
            continue;
        const Point2 up = unit(foot - origin);
        out.push_back(line(origin + up * extensionOffset, foot + up * extensionBeyond));
    }
    out.push_back(line(d1, d2));
    if (distance(d1, d2) > 0) {
        const Point2 toward = unit(d2 - d1);
        out.push_back(arrow(d1, toward * -1.0, arrowSize));
        out.push_back(arrow(d2, toward, arrowSize));
    }
    out.push_back(label(measurementText(d), textMiddle(d1, d2, height, gap),
                        readable(distance(d1, d2) > 0 ? unit(d2 - d1) : dir), height));
    return out;
}

std::unique_ptr<Block> dimensionBlock(const QString& name, EntityList picture) {
    auto block = std::make_unique<Block>();
    block->name = name;
    block->flags = 1;  // anonymous
    block->entities = std::move(picture);
    return block;
}

}  // namespace cad
