/*
 * Measures how far a point lies from an entity and whether an entity meets a box, for picking by
 * click and by window. Lines, circles and arcs have their distance calculated directly, while
 * ellipses, polylines and splines are flattened into straight segments. Kinds without a case of
 * their own are judged by their bounds, so both functions rely on entity.bounds being up to date.
 */
#include "cadeditor/tools/Picking.h"

#include <cmath>

#include <QPainterPath>

#include "cadeditor/document/Curves.h"

namespace cad {

namespace {

// Projects p onto the line and clamps the position t to the segment. For (0,0) to (10,0), the
// point (5,3) gives t 0.5 and distance 3, while (14,3) gives t 1.4, clamped to 1, and distance 5.
// A segment of zero length is treated as the point a, which avoids dividing by zero.
double segmentDistance(Point2 p, Point2 a, Point2 b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return distance(p, {a.x + t * dx, a.y + t * dy});
}

// Curves are measured along their flattened polygons, so the result is approximate for them. An
// empty path gives infinity, which no pick tolerance can reach.
double pathDistance(const QPainterPath& path, Point2 p) {
    double best = std::numeric_limits<double>::infinity();
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        for (int i = 0; i + 1 < polygon.size(); ++i)
            best = std::min(best, segmentDistance(p, {polygon[i].x(), polygon[i].y()},
                                                  {polygon[i + 1].x(), polygon[i + 1].y()}));
        if (polygon.size() == 1)
            best = std::min(best, distance(p, {polygon[0].x(), polygon[0].y()}));
    }
    return best;
}

// With both ends outside, the segment can only meet the box by crossing its outline, so each of
// the four sides is tested.
bool segmentCrossesBox(Point2 a, Point2 b, const Box& box) {
    if (box.contains(a) || box.contains(b))
        return true;
    const Point2 c[4] = {
        {box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY}, {box.minX, box.maxY}};
    auto cross = [](Point2 o, Point2 p, Point2 q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    for (int i = 0; i < 4; ++i) {
        const Point2 p = c[i], q = c[(i + 1) % 4];
        const double d1 = cross(a, b, p), d2 = cross(a, b, q), d3 = cross(p, q, a),
                     d4 = cross(p, q, b);
        // Two segments cross when each has the ends of the other on opposite sides. For the box
        // (0,0) to (10,10) and the segment (-5,5) to (15,5), the bottom side fails with -100 and
        // -100, and the right side passes with -100 and 100, then 150 and -50.
        if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)))
            return true;
    }
    return false;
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
            // Distance to the outline, not the disc: the centre of a circle of radius 5 is 5 away.
            return std::abs(distance(p, e.center) - std::abs(e.radius));
        }
        case EntityType::Arc: {
            const auto& e = static_cast<const ArcEntity&>(entity);
            double angle = std::atan2(p.y - e.center.y, p.x - e.center.x) * 180.0 / kPi;
            const double sweep = arcSweepDegrees(e.startAngle, e.endAngle);
            // The angle from the start of the arc, brought into 0 to 360 so that arcs over the
            // zero direction work. With start 350 and a sweep of 20, a point at 5 degrees gives
            // -345, then 15, and lies within the arc.
            double rel = std::fmod(angle - e.startAngle, 360.0);
            if (rel < 0)
                rel += 360.0;
            if (rel <= sweep)
                return std::abs(distance(p, e.center) - e.radius);
            // Outside the sweep the nearest spot on the arc is one of its two ends.
            const double a0 = degToRad(e.startAngle), a1 = degToRad(e.endAngle);
            return std::min(distance(p, {e.center.x + e.radius * std::cos(a0),
                                         e.center.y + e.radius * std::sin(a0)}),
                            distance(p, {e.center.x + e.radius * std::cos(a1),
                                         e.center.y + e.radius * std::sin(a1)}));
        }
        case EntityType::Ellipse: {
            const auto& e = static_cast<const EllipseEntity&>(entity);
            return pathDistance(
                ellipsePath(e.center, e.majorAxis, e.ratio, e.startParam, e.endParam), p);
        }
        case EntityType::Polyline: {
            const auto& e = static_cast<const PolylineEntity&>(entity);
            return pathDistance(polylinePath(e.vertices, e.closed), p);
        }
        case EntityType::Spline:
            return pathDistance(pathThrough(splinePoints(static_cast<const SplineEntity&>(entity))),
                                p);
        default:
            break;
    }
    (void)document;
    const Box& b = entity.bounds;
    if (b.contains(p))
        return 0.0;
    // Each term is zero while p lies within the box's range on that axis. For the box (0,0) to
    // (10,10), the point (13,14) gives 3 and 4, hence distance 5.
    const double dx = std::max({b.minX - p.x, 0.0, p.x - b.maxX});
    const double dy = std::max({b.minY - p.y, 0.0, p.y - b.maxY});
    return std::hypot(dx, dy);
}

bool entityCrosses(const Document& document, const Entity& entity, const Box& box) {
    // The bounds settle the cheap cases first: no overlap cannot cross, and bounds wholly inside
    // the box need no look at the shape.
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
        case EntityType::Spline: {
            QPainterPath path;
            if (auto* pl = entityCast<PolylineEntity>(&entity))
                path = polylinePath(pl->vertices, pl->closed);
            else if (auto* c = entityCast<CircleEntity>(&entity))
                path.addEllipse(QPointF(c->center.x, c->center.y), c->radius, c->radius);
            else if (auto* a = entityCast<ArcEntity>(&entity)) {
                const double s = degToRad(a->startAngle);
                // A new path starts at the origin, so it is moved to the start of the arc before
                // the arc is appended.
                path.moveTo(a->center.x + a->radius * std::cos(s),
                            a->center.y + a->radius * std::sin(s));
                arcToPath(path, a->center, a->radius, s,
                          degToRad(arcSweepDegrees(a->startAngle, a->endAngle)));
            } else if (auto* el = entityCast<EllipseEntity>(&entity))
                path =
                    ellipsePath(el->center, el->majorAxis, el->ratio, el->startParam, el->endParam);
            else if (auto* sp = entityCast<SplineEntity>(&entity))
                path = pathThrough(splinePoints(*sp));
            for (const QPolygonF& polygon : path.toSubpathPolygons())
                for (int i = 0; i + 1 < polygon.size(); ++i)
                    if (segmentCrossesBox({polygon[i].x(), polygon[i].y()},
                                          {polygon[i + 1].x(), polygon[i + 1].y()}, box))
                        return true;
            // Only the outline counts, so a box lying wholly inside a circle without touching it
            // does not cross.
            return false;
        }
        default:
            (void)document;
            // For the remaining kinds, overlapping bounds are enough.
            return true;
    }
}

}  // namespace cad
