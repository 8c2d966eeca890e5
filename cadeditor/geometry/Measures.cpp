#include "cadeditor/geometry/Measures.h"

#include <cmath>

#include "cadeditor/document/Curves.h"

namespace cad {

namespace {

double pathLength(const std::vector<Point2>& points, bool closed) {
    double total = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        total += distance(points[i], points[i + 1]);
    if (closed && points.size() > 2)
        total += distance(points.back(), points.front());
    return total;
}

double ellipseSweep(const EllipseEntity& e) {
    const double sweep = e.endParam - e.startParam;
    if (!std::isfinite(sweep) || std::abs(sweep) >= 2 * kPi - 1e-12)
        return 2 * kPi;
    return sweep > 0 ? sweep : sweep + 2 * kPi;
}

// A hatch loop as pieces: exact for lines, arcs and polylines, elliptic and spline edges
// followed by short segments.
std::vector<Piece> loopPieces(const HatchLoop& loop) {
    std::vector<Piece> pieces;
    for (const HatchEdge& edge : loop.edges) {
        switch (edge.type) {
            case HatchEdge::Polyline: {
                PolylineEntity polyline;
                polyline.vertices = edge.vertices;
                polyline.closed = true;
                for (const Piece& p : polylinePieces(polyline))
                    pieces.push_back(p);
                break;
            }
            case HatchEdge::Line:
                pieces.push_back(Piece::segment(edge.p1, edge.p2));
                break;
            case HatchEdge::Arc: {
                const double start = edge.ccw ? edge.startAngle : -edge.startAngle;
                const double sweep = arcSweepDegrees(edge.startAngle, edge.endAngle);
                pieces.push_back(Piece::arc(edge.p1, edge.radius, degToRad(start),
                                            degToRad(edge.ccw ? sweep : -sweep)));
                break;
            }
            default: {
                HatchEntity one;
                one.loops.emplace_back().edges.push_back(edge);
                for (const QPolygonF& polygon : hatchBoundary(one).toSubpathPolygons())
                    for (int i = 0; i + 1 < polygon.size(); ++i)
                        pieces.push_back(Piece::segment({polygon[i].x(), polygon[i].y()},
                                                        {polygon[i + 1].x(), polygon[i + 1].y()}));
                break;
            }
        }
    }
    return pieces;
}

std::vector<Point2> outlineOf(const std::vector<Piece>& loop) {
    std::vector<Point2> points;
    for (const Piece& p : loop) {
        const int steps = p.kind == Piece::Arc ? 32 : 1;
        for (int i = 0; i < steps; ++i)
            points.push_back(p.pointAt(static_cast<double>(i) / steps));
    }
    return points;
}

// Area of an even-odd filled set of loops: each loop counts for or against by how many
// others hold it.
double evenOddArea(const std::vector<std::vector<Piece>>& loops) {
    std::vector<std::vector<Point2>> outlines;
    for (const auto& loop : loops)
        outlines.push_back(outlineOf(loop));
    double total = 0.0;
    for (size_t i = 0; i < loops.size(); ++i) {
        if (outlines[i].empty())
            continue;
        int depth = 0;
        for (size_t j = 0; j < loops.size(); ++j)
            if (j != i && outlines[j].size() > 2 &&
                polygonContains(outlines[j], outlines[i].front()))
                ++depth;
        total += (depth % 2 == 0 ? 1 : -1) * std::abs(loopArea(loops[i]));
    }
    return std::abs(total);
}

}  // namespace

double loopArea(const std::vector<Piece>& loop) {
    double area = 0.0;
    for (const Piece& p : loop) {
        if (p.isFullCircle()) {
            area += (p.sweep > 0 ? 1 : -1) * kPi * p.radius * p.radius;
            continue;
        }
        area += 0.5 * (p.a.x * p.b.y - p.b.x * p.a.y);
        if (p.kind == Piece::Arc)
            area += 0.5 * p.radius * p.radius * (p.sweep - std::sin(p.sweep));
    }
    return area;
}

double polygonArea(const std::vector<Point2>& points) {
    double twice = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point2 a = points[i], b = points[(i + 1) % points.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2.0;
}

double polygonPerimeter(const std::vector<Point2>& points) {
    return pathLength(points, true);
}

bool polygonContains(const std::vector<Point2>& polygon, Point2 p) {
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point2 a = polygon[i], b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

std::optional<double> entityLength(const Entity& entity) {
    switch (entity.type()) {
        case EntityType::Line: {
            const auto& e = static_cast<const LineEntity&>(entity);
            return distance(e.start, e.end);
        }
        case EntityType::Circle:
            return 2 * kPi * std::abs(static_cast<const CircleEntity&>(entity).radius);
        case EntityType::Arc: {
            const auto& e = static_cast<const ArcEntity&>(entity);
            return std::abs(e.radius) * degToRad(arcSweepDegrees(e.startAngle, e.endAngle));
        }
        case EntityType::Polyline: {
            double total = 0.0;
            for (const Piece& p : polylinePieces(static_cast<const PolylineEntity&>(entity)))
                total += p.length();
            return total;
        }
        case EntityType::Ellipse: {
            const auto& e = static_cast<const EllipseEntity&>(entity);
            // Integrated numerically: an ellipse's perimeter has no closed form.
            const double a = std::hypot(e.majorAxis.x, e.majorAxis.y), b = a * e.ratio;
            const double sweep = ellipseSweep(e);
            const int steps = 4096;
            double total = 0.0;
            for (int i = 0; i < steps; ++i) {
                const double t = e.startParam + sweep * (i + 0.5) / steps;
                total += std::hypot(a * std::sin(t), b * std::cos(t)) * sweep / steps;
            }
            return total;
        }
        case EntityType::Spline: {
            const auto& e = static_cast<const SplineEntity&>(entity);
            return pathLength(splinePoints(e, 64), (e.flags & 1) != 0);
        }
        // No length of their own: endless, or not one curve.
        case EntityType::Point:
        case EntityType::Text:
        case EntityType::MText:
        case EntityType::Hatch:
        case EntityType::Solid:
        case EntityType::Insert:
        case EntityType::Dimension:
        case EntityType::Image:
        case EntityType::Viewport:
        case EntityType::Face:
        case EntityType::XLine:
        case EntityType::Leader:
        case EntityType::MultiLeader:
        case EntityType::MLine:
        case EntityType::Wipeout:
        case EntityType::Table:
        case EntityType::Tolerance:
        case EntityType::Other:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> entityArea(const Entity& entity) {
    switch (entity.type()) {
        case EntityType::Circle: {
            const double r = static_cast<const CircleEntity&>(entity).radius;
            return kPi * r * r;
        }
        case EntityType::Polyline: {
            const auto& e = static_cast<const PolylineEntity&>(entity);
            const bool closed =
                e.closed || (e.vertices.size() > 2 && e.vertices.front().p == e.vertices.back().p);
            if (!closed || e.vertices.size() < 2)
                return std::nullopt;
            PolylineEntity loop = e;
            loop.closed = true;
            return std::abs(loopArea(polylinePieces(loop)));
        }
        case EntityType::Ellipse: {
            const auto& e = static_cast<const EllipseEntity&>(entity);
            if (ellipseSweep(e) < 2 * kPi)
                return std::nullopt;
            const double a = std::hypot(e.majorAxis.x, e.majorAxis.y);
            return kPi * a * a * e.ratio;
        }
        case EntityType::Spline: {
            const auto& e = static_cast<const SplineEntity&>(entity);
            const std::vector<Point2> points = splinePoints(e, 64);
            const bool closed = (e.flags & 1) != 0 ||
                                (points.size() > 2 && distance(points.front(), points.back()) <
                                                          1e-9 * (1 + std::abs(points[0].x)));
            if (!closed)
                return std::nullopt;
            return polygonArea(points);
        }
        case EntityType::Hatch: {
            const auto& e = static_cast<const HatchEntity&>(entity);
            std::vector<std::vector<Piece>> loops;
            for (const HatchLoop& loop : e.loops)
                loops.push_back(loopPieces(loop));
            return evenOddArea(loops);
        }
        case EntityType::Wipeout:
            return polygonArea(static_cast<const WipeoutEntity&>(entity).outline());
        case EntityType::Face: {
            const auto& e = static_cast<const FaceEntity&>(entity);
            std::vector<Point2> corners{e.corners[0], e.corners[1], e.corners[2]};
            if (!(e.corners[3] == e.corners[2]))
                corners.push_back(e.corners[3]);
            return polygonArea(corners);
        }
        case EntityType::Line:
        case EntityType::Point:
        case EntityType::Arc:
        case EntityType::Text:
        case EntityType::MText:
        case EntityType::Solid:
        case EntityType::Insert:
        case EntityType::Dimension:
        case EntityType::Image:
        case EntityType::Viewport:
        case EntityType::XLine:
        case EntityType::Leader:
        case EntityType::MultiLeader:
        case EntityType::MLine:
        case EntityType::Table:
        case EntityType::Tolerance:
        case EntityType::Other:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace cad
