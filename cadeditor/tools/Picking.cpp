/*
 * Measures how entities lie to a point or to a box. entityDistance gives a distance in drawing
 * units, with infinity for what cannot be picked; entityCrosses tells whether the entity and the
 * box meet. Curves without a direct formula go through the outline that curvePath builds, and
 * composite kinds run the same function again on the parts of their picture. Texts, fills and
 * inserts go by entity.bounds, so the bounds must be up to date before either call.
 */
#include "cadeditor/tools/Picking.h"

#include <cmath>

#include <QPainterPath>

#include "cadeditor/document/Curves.h"
#include "cadeditor/document/EntityPictures.h"

namespace cad {

namespace {

double segmentDistance(Point2 p, Point2 a, Point2 b) {
    // t is where p projects onto the segment, held to 0..1 so that the ends count beyond it. For p
    // (12,3) and the segment (0,0)-(10,0), t is 1.2, becomes 1, and the distance is taken to
    // (10,0), about 3.61. A segment without length keeps t at 0 and measures to a.
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return distance(p, {a.x + t * dx, a.y + t * dy});
}

double pathDistance(const QPainterPath& path, Point2 p) {
    double best = std::numeric_limits<double>::infinity();
    // Curves are flattened to chords here, so the distance is to the chords. A path without
    // polygons leaves infinity.
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        for (int i = 0; i + 1 < polygon.size(); ++i)
            best = std::min(best, segmentDistance(p, {polygon[i].x(), polygon[i].y()},
                                                  {polygon[i + 1].x(), polygon[i + 1].y()}));
        if (polygon.size() == 1)
            best = std::min(best, distance(p, {polygon[0].x(), polygon[0].y()}));
    }
    return best;
}

// Texts, fills, pictures and block references are taken anywhere in their box.
double boxDistance(const Box& b, Point2 p) {
    if (b.isEmpty())
        return std::numeric_limits<double>::infinity();
    if (b.contains(p))
        return 0.0;
    // On each axis at most one difference is positive, and 0 wins between the sides. For a box
    // from (0,0) to (10,10) and p (13,14) this gives 3 and 4, so 5.
    const double dx = std::max({b.minX - p.x, 0.0, p.x - b.maxX});
    const double dy = std::max({b.minY - p.y, 0.0, p.y - b.maxY});
    return std::hypot(dx, dy);
}

double xlineDistance(const XLineEntity& e, Point2 p) {
    const Point2 d = e.direction;
    const double len2 = d.x * d.x + d.y * d.y;
    // Without a direction there is no line to project on, so the base point stands in. Written
    // this way round, the test catches NaN as well.
    if (!(len2 > 0))
        return distance(p, e.base);
    // t may be negative on a line but not on a ray. With base (0,0), direction (2,0) and p (-4,3),
    // t is -2: the line is 3 away, while the ray is held to its base, 5 away.
    double t = ((p.x - e.base.x) * d.x + (p.y - e.base.y) * d.y) / len2;
    if (e.ray)
        t = std::max(t, 0.0);
    return distance(p, e.base + d * t);
}

bool segmentCrossesBox(Point2 a, Point2 b, const Box& box) {
    // This also takes in a segment wholly inside the box, which crosses none of its edges.
    if (box.contains(a) || box.contains(b))
        return true;
    const Point2 c[4] = {
        {box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY}, {box.minX, box.maxY}};
    auto cross = [](Point2 o, Point2 p, Point2 q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    for (int i = 0; i < 4; ++i) {
        const Point2 p = c[i], q = c[(i + 1) % 4];
        // The sign of a cross product tells the side of a line a point is on. Two segments cross
        // when each has its ends on different sides of the other. For (-5,5)-(15,5) and the right
        // edge of a box from (0,0) to (10,10), d1 and d2 are -100 and 100, d3 and d4 are 150 and
        // -50, so they cross.
        const double d1 = cross(a, b, p), d2 = cross(a, b, q), d3 = cross(p, q, a),
                     d4 = cross(p, q, b);
        if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)))
            return true;
    }
    return false;
}

bool pathCrossesBox(const QPainterPath& path, const Box& box) {
    // The outline alone counts: a small box in the middle of a large circle does not touch it.
    for (const QPolygonF& polygon : path.toSubpathPolygons())
        for (int i = 0; i + 1 < polygon.size(); ++i)
            if (segmentCrossesBox({polygon[i].x(), polygon[i].y()},
                                  {polygon[i + 1].x(), polygon[i + 1].y()}, box))
                return true;
    return false;
}

// The outline of the curve kinds, as they draw it.
QPainterPath curvePath(const Entity& entity) {
    // Kinds not handled below give an empty path, which is infinitely far and crosses nothing.
    QPainterPath path;
    if (auto* pl = entityCast<PolylineEntity>(&entity)) {
        path = polylineDrawnPath(*pl);
    } else if (auto* c = entityCast<CircleEntity>(&entity)) {
        path.addEllipse(QPointF(c->center.x, c->center.y), c->radius, c->radius);
    } else if (auto* a = entityCast<ArcEntity>(&entity)) {
        const double s = degToRad(a->startAngle);
        path.moveTo(a->center.x + a->radius * std::cos(s), a->center.y + a->radius * std::sin(s));
        arcToPath(path, a->center, a->radius, s,
                  degToRad(arcSweepDegrees(a->startAngle, a->endAngle)));
    } else if (auto* el = entityCast<EllipseEntity>(&entity)) {
        path = ellipsePath(el->center, el->majorAxis, el->ratio, el->startParam, el->endParam);
    } else if (auto* sp = entityCast<SplineEntity>(&entity)) {
        path = pathThrough(splinePoints(*sp));
    }
    return path;
}

}  // namespace

double entityDistance(const Document& document, const Entity& entity, Point2 p) {
    switch (entity.type()) {
        case EntityType::Line: {
            const auto& e = static_cast<const LineEntity&>(entity);
            return segmentDistance(p, e.start, e.end);
        }
        case EntityType::Point:
            return distance(p, static_cast<const PointEntity&>(entity).position);
        case EntityType::Circle: {
            const auto& e = static_cast<const CircleEntity&>(entity);
            return std::abs(distance(p, e.center) - std::abs(e.radius));
        }
        case EntityType::Arc: {
            const auto& e = static_cast<const ArcEntity&>(entity);
            double angle = std::atan2(p.y - e.center.y, p.x - e.center.x) * 180.0 / kPi;
            const double sweep = arcSweepDegrees(e.startAngle, e.endAngle);
            // The angle is counted from the arc's start and brought into 0..360 so that arcs
            // passing 0 work. For an arc from 350 to 20 and a point at 10, -340 becomes 20, within
            // the sweep of 30.
            double rel = std::fmod(angle - e.startAngle, 360.0);
            if (rel < 0)
                rel += 360.0;
            if (rel <= sweep)
                return std::abs(distance(p, e.center) - e.radius);
            // Outside the sweep the nearest spot on the arc is one of its ends.
            const double a0 = degToRad(e.startAngle), a1 = degToRad(e.endAngle);
            return std::min(distance(p, {e.center.x + e.radius * std::cos(a0),
                                         e.center.y + e.radius * std::sin(a0)}),
                            distance(p, {e.center.x + e.radius * std::cos(a1),
                                         e.center.y + e.radius * std::sin(a1)}));
        }
        case EntityType::Ellipse:
        case EntityType::Polyline:
        case EntityType::Spline:
            return pathDistance(curvePath(entity), p);
        case EntityType::XLine:
            return xlineDistance(static_cast<const XLineEntity&>(entity), p);
        case EntityType::Face:
        case EntityType::Leader:
        case EntityType::MultiLeader:
        case EntityType::MLine:
        case EntityType::Table:
        case EntityType::Tolerance: {
            double best = std::numeric_limits<double>::infinity();
            for (const auto& part : entityPicture(document, entity))
                best = std::min(best, entityDistance(document, *part, p));
            return best;
        }
        case EntityType::Text:
        case EntityType::MText:
        case EntityType::Hatch:
        case EntityType::Solid:
        case EntityType::Insert:
        case EntityType::Dimension:
        case EntityType::Image:
        case EntityType::Viewport:
        case EntityType::Wipeout:
            return boxDistance(entity.bounds, p);
        case EntityType::Other:  // not drawn, so not there to pick
            return std::numeric_limits<double>::infinity();
    }
    return std::numeric_limits<double>::infinity();
}

bool entityCrosses(const Document& document, const Entity& entity, const Box& box) {
    // Construction lines are handled before the bounds tests, which would be meaningless for them.
    if (const auto* xline = entityCast<XLineEntity>(&entity))
        return crossesBox(*xline, box);
    // The cheap tests come first: bounds apart from the box rule the entity out, and bounds wholly
    // inside it settle the answer without building a path or picture.
    if (!entity.bounds.intersects(box))
        return false;
    if (box.contains(entity.bounds))
        return true;
    switch (entity.type()) {
        case EntityType::Line: {
            const auto& e = static_cast<const LineEntity&>(entity);
            return segmentCrossesBox(e.start, e.end, box);
        }
        case EntityType::Polyline:
        case EntityType::Circle:
        case EntityType::Arc:
        case EntityType::Ellipse:
        case EntityType::Spline:
            return pathCrossesBox(curvePath(entity), box);
        case EntityType::Face:
        case EntityType::Leader:
        case EntityType::MultiLeader:
        case EntityType::MLine:
        case EntityType::Table:
        case EntityType::Tolerance:
            // One part meeting the box is enough. The parts go through the same bounds tests, so
            // each needs bounds of its own.
            for (const auto& part : entityPicture(document, entity))
                if (entityCrosses(document, *part, box))
                    return true;
            return false;
        case EntityType::XLine:  // above: it has no bounds
            return true;
        // For these kinds, bounds that overlap the box are enough, in line with entityDistance
        // taking most of them anywhere in their box.
        case EntityType::Point:
        case EntityType::Text:
        case EntityType::MText:
        case EntityType::Hatch:
        case EntityType::Solid:
        case EntityType::Insert:
        case EntityType::Dimension:
        case EntityType::Image:
        case EntityType::Viewport:
        case EntityType::Wipeout:
            return true;
        case EntityType::Other:
            return false;
    }
    return false;
}

}  // namespace cad
