#include "cadeditor/geometry/Intersections.h"

#include <cmath>

namespace cad {

namespace {

constexpr double kSlack = 1e-9;

double cross(Point2 u, Point2 v) {
    return u.x * v.y - u.y * v.x;
}
double dot(Point2 u, Point2 v) {
    return u.x * v.x + u.y * v.y;
}

std::vector<Point2> lineLine(Point2 a, Point2 d, Point2 b, Point2 e) {
    const double denominator = cross(d, e);
    const double size = std::hypot(d.x, d.y) * std::hypot(e.x, e.y);
    if (size == 0 || std::abs(denominator) <= 1e-12 * size)
        return {};
    const double t = cross(b - a, e) / denominator;
    return {a + d * t};
}

std::vector<Point2> lineCircle(Point2 a, Point2 d, Point2 c, double r) {
    const double len2 = dot(d, d);
    if (len2 == 0 || r <= 0)
        return {};
    const double t0 = dot(c - a, d) / len2;
    const Point2 foot = a + d * t0;
    const double off2 = dot(c - foot, c - foot);
    const double h2 = r * r - off2;
    if (h2 < -1e-12 * r * r)
        return {};
    if (h2 <= 1e-12 * r * r)
        return {foot};
    const double h = std::sqrt(h2) / std::sqrt(len2);
    return {foot - d * h, foot + d * h};
}

std::vector<Point2> circleCircle(Point2 c1, double r1, Point2 c2, double r2) {
    const Point2 v = c2 - c1;
    const double d = std::hypot(v.x, v.y);
    const double scale = std::max({r1, r2, d});
    if (d <= 1e-12 * scale || r1 <= 0 || r2 <= 0)
        return {};
    if (d > r1 + r2 + 1e-12 * scale || d < std::abs(r1 - r2) - 1e-12 * scale)
        return {};
    const double along = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    const double h2 = r1 * r1 - along * along;
    const Point2 base = c1 + v * (along / d);
    if (h2 <= 1e-12 * r1 * r1)
        return {base};
    const double h = std::sqrt(h2);
    const Point2 perpendicular{-v.y / d * h, v.x / d * h};
    return {base + perpendicular, base - perpendicular};
}

}  // namespace

bool onPiece(const Piece& piece, double& t) {
    if (piece.isFullCircle()) {
        t = std::clamp(t, 0.0, 1.0);
        return true;
    }
    if (piece.kind == Piece::Arc) {
        const double turn = 2 * kPi / std::abs(piece.sweep);
        if (t >= turn - kSlack * turn)
            t -= turn;  // just before the start
    }
    if (t < -kSlack || t > 1 + kSlack)
        return false;
    t = std::clamp(t, 0.0, 1.0);
    return true;
}

std::vector<Crossing> intersect(const Piece& p, const Piece& q, bool extendP, bool extendQ) {
    std::vector<Point2> points;
    const bool lineP = p.kind == Piece::Segment, lineQ = q.kind == Piece::Segment;
    if (lineP && lineQ)
        points = lineLine(p.a, p.b - p.a, q.a, q.b - q.a);
    else if (lineP)
        points = lineCircle(p.a, p.b - p.a, q.center, q.radius);
    else if (lineQ)
        points = lineCircle(q.a, q.b - q.a, p.center, p.radius);
    else
        points = circleCircle(p.center, p.radius, q.center, q.radius);
    std::vector<Crossing> crossings;
    for (const Point2& point : points) {
        Crossing c{point, p.parameterOf(point), q.parameterOf(point)};
        if (!extendP && !onPiece(p, c.t1))
            continue;
        if (!extendQ && !onPiece(q, c.t2))
            continue;
        crossings.push_back(c);
    }
    return crossings;
}

}  // namespace cad
