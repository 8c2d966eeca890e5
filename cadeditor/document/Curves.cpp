#include "cadeditor/document/Curves.h"

#include <cmath>

namespace cad {

BulgeArc bulgeArc(Point2 a, Point2 b, double bulge) {
    BulgeArc arc;
    const double theta = 4.0 * std::atan(bulge);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord = std::hypot(dx, dy);
    if (chord == 0.0 || theta == 0.0)
        return arc;
    const double h = (chord / 2.0) / std::tan(theta / 2.0);
    arc.center = {(a.x + b.x) / 2.0 - dy / chord * h, (a.y + b.y) / 2.0 + dx / chord * h};
    arc.radius = std::abs(chord / (2.0 * std::sin(theta / 2.0)));
    arc.startAngle = std::atan2(a.y - arc.center.y, a.x - arc.center.x);
    arc.sweep = theta;
    return arc;
}

void arcToPath(QPainterPath& path, Point2 center, double radius, double startAngle, double sweep) {
    // QPainterPath measures angles clockwise in y-up coordinates; the world is y-up.
    const QRectF rect(center.x - radius, center.y - radius, 2 * radius, 2 * radius);
    path.arcTo(rect, -startAngle * 180.0 / kPi, -sweep * 180.0 / kPi);
}

QPainterPath polylinePath(const std::vector<PolylineVertex>& vertices, bool closed) {
    QPainterPath path;
    if (vertices.empty())
        return path;
    path.moveTo(vertices[0].p.x, vertices[0].p.y);
    const size_t n = vertices.size();
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const PolylineVertex& v = vertices[i];
        const Point2 next = vertices[(i + 1) % n].p;
        if (v.bulge != 0.0 && std::isfinite(v.bulge)) {
            const BulgeArc arc = bulgeArc(v.p, next, v.bulge);
            if (arc.radius > 0.0) {
                arcToPath(path, arc.center, arc.radius, arc.startAngle, arc.sweep);
                continue;
            }
        }
        path.lineTo(next.x, next.y);
    }
    if (closed)
        path.closeSubpath();
    return path;
}

namespace {

constexpr uint8_t kFramePoint = 16;  // VERTEX 70: a spline frame's control point
constexpr uint8_t kMeshPoint = 64;   // a polygon or polyface mesh's point
constexpr uint8_t kFaceRecord = 128;

bool hasVertexFlags(const PolylineEntity& p) {
    return !p.lightweight && p.records && p.records->vertexFlags.size() == p.vertices.size();
}

int64_t residueInteger(const RawGroups* groups, int code, int64_t fallback) {
    const RawGroup* g = groups ? groups->find(code) : nullptr;
    return g && g->kind == RawGroup::Integer ? g->integer : fallback;
}

}  // namespace

bool drawsOtherThanVertices(const PolylineEntity& p) {
    if (!hasVertexFlags(p))
        return false;
    if (p.isMesh())
        return true;
    for (uint8_t flags : p.records->vertexFlags)
        if (flags & kFramePoint)
            return true;
    return false;
}

std::vector<PolylineVertex> curveVertices(const PolylineEntity& p) {
    if (!hasVertexFlags(p))
        return p.vertices;
    std::vector<PolylineVertex> out;
    out.reserve(p.vertices.size());
    const bool polyface = (p.otherFlags & 64) != 0;
    for (size_t i = 0; i < p.vertices.size(); ++i) {
        const uint8_t flags = p.records->vertexFlags[i];
        const bool skip = polyface ? (flags & kMeshPoint) == 0 : (flags & kFramePoint) != 0;
        if (!skip)
            out.push_back(p.vertices[i]);
    }
    return out;
}

std::vector<std::pair<Point2, Point2>> meshEdges(const PolylineEntity& p) {
    std::vector<std::pair<Point2, Point2>> edges;
    if (!hasVertexFlags(p) || !p.isMesh())
        return edges;
    if (p.otherFlags & 64) {
        // Faces name their corners by number among the mesh points, a negative one starting
        // an invisible edge.
        std::vector<Point2> points;
        for (size_t i = 0; i < p.vertices.size(); ++i)
            if (p.records->vertexFlags[i] & kMeshPoint)
                points.push_back(p.vertices[i].p);
        const bool records = p.records->vertices.size() == p.vertices.size();
        for (size_t i = 0; records && i < p.vertices.size(); ++i) {
            if ((p.records->vertexFlags[i] & (kMeshPoint | kFaceRecord)) != kFaceRecord)
                continue;
            const RawGroups* groups = p.records->vertices[i].residue.get();
            int64_t corners[4];
            int count = 0;
            for (int code = 71; code <= 74; ++code) {
                const int64_t index = residueInteger(groups, code, 0);
                if (index != 0)
                    corners[count++] = index;
            }
            for (int k = 0; k < count; ++k) {
                const int64_t from = corners[k], to = corners[(k + 1) % count];
                const int64_t a = std::abs(from) - 1, b = std::abs(to) - 1;
                if (from < 0 || a >= static_cast<int64_t>(points.size()) ||
                    b >= static_cast<int64_t>(points.size()) || a == b)
                    continue;
                edges.emplace_back(points[a], points[b]);
            }
        }
        return edges;
    }
    const int64_t m = residueInteger(p.residue.get(), 71, 0),
                  n = residueInteger(p.residue.get(), 72, 0);
    if (m < 1 || n < 1 || m * n > static_cast<int64_t>(p.vertices.size()))
        return edges;
    const bool closedM = p.closed, closedN = (p.otherFlags & 32) != 0;
    auto at = [&](int64_t i, int64_t j) { return p.vertices[i * n + j].p; };
    for (int64_t i = 0; i < m; ++i)
        for (int64_t j = 0; j < n; ++j) {
            if (j + 1 < n || (closedN && n > 2))
                edges.emplace_back(at(i, j), at(i, (j + 1) % n));
            if (i + 1 < m || (closedM && m > 2))
                edges.emplace_back(at(i, j), at((i + 1) % m, j));
        }
    return edges;
}

QPainterPath polylineDrawnPath(const PolylineEntity& p) {
    if (!drawsOtherThanVertices(p))
        return polylinePath(p.vertices, p.closed);
    if (!p.isMesh())
        return polylinePath(curveVertices(p), p.closed);
    QPainterPath path;
    for (const auto& [a, b] : meshEdges(p)) {
        path.moveTo(a.x, a.y);
        path.lineTo(b.x, b.y);
    }
    return path;
}

std::optional<std::pair<double, double>> clipEndlessLine(Point2 base, Point2 direction, bool ray,
                                                         const Box& box) {
    if (box.isEmpty() || !std::isfinite(base.x) || !std::isfinite(base.y) ||
        !(direction.x * direction.x + direction.y * direction.y > 0))
        return std::nullopt;
    double t0 = ray ? 0.0 : -std::numeric_limits<double>::infinity();
    double t1 = std::numeric_limits<double>::infinity();
    // Liang and Barsky: each side of the box cuts the parameter range from one end.
    const double p[4] = {-direction.x, direction.x, -direction.y, direction.y};
    const double q[4] = {base.x - box.minX, box.maxX - base.x, base.y - box.minY,
                         box.maxY - base.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    if (!(t0 <= t1) || !std::isfinite(t0) || !std::isfinite(t1))
        return std::nullopt;
    return std::pair{t0, t1};
}

bool crossesBox(const XLineEntity& xline, const Box& box) {
    return clipEndlessLine(xline.base, xline.direction, xline.ray, box).has_value();
}

QPainterPath ellipsePath(Point2 center, Point2 majorAxis, double ratio, double startParam,
                         double endParam) {
    // fmod, not a loop: parameters far apart (1e18) would keep a loop adding 2 pi forever.
    double sweep = std::fmod(endParam - startParam, 2 * kPi);
    if (!std::isfinite(sweep) || std::abs(endParam - startParam) >= 2 * kPi * (1 - 1e-12))
        sweep = 2 * kPi;
    else if (sweep <= 0)
        sweep += 2 * kPi;
    const double major = std::hypot(majorAxis.x, majorAxis.y);
    const double rotation = std::atan2(majorAxis.y, majorAxis.x);
    QTransform t;
    t.translate(center.x, center.y);
    t.rotateRadians(rotation);
    t.scale(major, major * ratio);
    QPainterPath unit;
    unit.moveTo(std::cos(startParam), std::sin(startParam));
    arcToPath(unit, {0, 0}, 1.0, startParam, sweep);
    return t.map(unit);
}

namespace {

std::vector<double> clampedKnots(int degree, size_t count) {
    std::vector<double> knots;
    const int spans = static_cast<int>(count) - degree;
    for (int i = 0; i <= degree; ++i)
        knots.push_back(0.0);
    for (int i = 1; i < spans; ++i)
        knots.push_back(static_cast<double>(i) / spans);
    for (int i = 0; i <= degree; ++i)
        knots.push_back(1.0);
    return knots;
}

Point2 deBoor(int degree, const std::vector<double>& knots, const std::vector<Point2>& cps,
              const std::vector<double>& weights, size_t span, double t) {
    struct P3 {
        double x, y, w;
    };
    std::vector<P3> d(degree + 1);
    for (int j = 0; j <= degree; ++j) {
        const size_t i = span - degree + j;
        const double w = weights.size() == cps.size() ? weights[i] : 1.0;
        d[j] = {cps[i].x * w, cps[i].y * w, w};
    }
    for (int r = 1; r <= degree; ++r) {
        for (int j = degree; j >= r; --j) {
            const size_t i = span - degree + j;
            const double denom = knots[i + degree - r + 1] - knots[i];
            const double alpha = denom == 0.0 ? 0.0 : (t - knots[i]) / denom;
            d[j] = {(1 - alpha) * d[j - 1].x + alpha * d[j].x,
                    (1 - alpha) * d[j - 1].y + alpha * d[j].y,
                    (1 - alpha) * d[j - 1].w + alpha * d[j].w};
        }
    }
    const double w = d[degree].w == 0.0 ? 1.0 : d[degree].w;
    return {d[degree].x / w, d[degree].y / w};
}

// Catmull-Rom through the fit points, for splines that carry no control points.
std::vector<Point2> throughFitPoints(const std::vector<Point2>& fit, int segmentsPerSpan) {
    std::vector<Point2> out;
    if (fit.size() < 3)
        return fit;
    for (size_t i = 0; i + 1 < fit.size(); ++i) {
        const Point2 p0 = fit[i == 0 ? 0 : i - 1], p1 = fit[i], p2 = fit[i + 1],
                     p3 = fit[i + 2 < fit.size() ? i + 2 : i + 1];
        for (int s = 0; s < segmentsPerSpan; ++s) {
            const double t = static_cast<double>(s) / segmentsPerSpan, t2 = t * t, t3 = t2 * t;
            auto blend = [&](double a, double b, double c, double d) {
                return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                              (-a + 3 * b - 3 * c + d) * t3);
            };
            out.push_back({blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    out.push_back(fit.back());
    return out;
}

}  // namespace

std::vector<Point2> bsplinePoints(int degree, const std::vector<double>& knotsIn,
                                  const std::vector<Point2>& cps,
                                  const std::vector<double>& weights, int segmentsPerSpan) {
    if (degree < 1 || degree > 10 || cps.size() < static_cast<size_t>(degree + 1))
        return cps;
    std::vector<double> knots = knotsIn;
    bool usable = knots.size() == cps.size() + degree + 1;
    for (size_t i = 1; usable && i < knots.size(); ++i)
        usable = std::isfinite(knots[i]) && knots[i] >= knots[i - 1];
    if (!usable)
        knots = clampedKnots(degree, cps.size());
    std::vector<Point2> out;
    const size_t last = cps.size() - 1;
    for (size_t span = degree; span <= last; ++span) {
        const double a = knots[span], b = knots[span + 1];
        if (b <= a)
            continue;
        for (int s = 0; s < segmentsPerSpan; ++s)
            out.push_back(
                deBoor(degree, knots, cps, weights, span, a + (b - a) * s / segmentsPerSpan));
    }
    // The curve's end: evaluate just inside the last non-empty span.
    for (size_t span = last; span >= static_cast<size_t>(degree); --span) {
        if (knots[span + 1] > knots[span]) {
            out.push_back(deBoor(degree, knots, cps, weights, span, knots[span + 1]));
            break;
        }
        if (span == 0)
            break;
    }
    return out;
}

std::vector<Point2> splinePoints(const SplineEntity& spline, int segmentsPerSpan) {
    // However many points a spline has, its outline stays within a couple of million.
    const size_t points = std::max(spline.controlPoints.size(), spline.fitPoints.size());
    if (points * static_cast<size_t>(std::max(segmentsPerSpan, 1)) > 2'000'000)
        segmentsPerSpan = 1;
    if (spline.controlPoints.size() >= 2)
        return bsplinePoints(spline.degree, spline.knots, spline.controlPoints, spline.weights,
                             segmentsPerSpan);
    return throughFitPoints(spline.fitPoints, segmentsPerSpan);
}

QPainterPath pathThrough(const std::vector<Point2>& points, bool closed) {
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i].x, points[i].y);
    if (closed)
        path.closeSubpath();
    return path;
}

namespace {

QPainterPath loopPath(const HatchLoop& loop) {
    QPainterPath loopPath;
    bool started = false;
    auto lineTo = [&](Point2 p) {
        if (!started) {
            loopPath.moveTo(p.x, p.y);
            started = true;
        } else {
            loopPath.lineTo(p.x, p.y);
        }
    };
    for (const HatchEdge& edge : loop.edges) {
        switch (edge.type) {
            case HatchEdge::Polyline:
                loopPath.addPath(polylinePath(edge.vertices, true));
                break;
            case HatchEdge::Line:
                lineTo(edge.p1);
                loopPath.lineTo(edge.p2.x, edge.p2.y);
                break;
            case HatchEdge::Arc: {
                double sweep = arcSweepDegrees(edge.startAngle, edge.endAngle);
                double start = edge.ccw ? edge.startAngle : -edge.startAngle;
                if (!edge.ccw)
                    sweep = -sweep;
                const double a = degToRad(start);
                lineTo(
                    {edge.p1.x + edge.radius * std::cos(a), edge.p1.y + edge.radius * std::sin(a)});
                arcToPath(loopPath, edge.p1, edge.radius, a, degToRad(sweep));
                break;
            }
            case HatchEdge::EllipseArc: {
                double t0 = degToRad(edge.startAngle), t1 = degToRad(edge.endAngle);
                if (!edge.ccw) {
                    t0 = -t0;
                    t1 = -t1;
                    std::swap(t0, t1);
                }
                const QPainterPath e = ellipsePath(edge.p1, edge.p2, edge.radius, t0, t1);
                if (e.elementCount() > 0) {
                    const QPointF first = e.elementAt(0);
                    lineTo({first.x(), first.y()});
                    loopPath.connectPath(e);
                }
                break;
            }
            case HatchEdge::Spline: {
                for (const Point2& p :
                     bsplinePoints(edge.degree, edge.knots, edge.controlPoints, {}, 8))
                    lineTo(p);
                break;
            }
        }
    }
    loopPath.closeSubpath();
    return loopPath;
}

}  // namespace

QPainterPath hatchBoundary(const HatchEntity& hatch) {
    if (!hatch.boundaryCache.isEmpty())
        return hatch.boundaryCache;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const HatchLoop& loop : hatch.loops)
        path.addPath(loopPath(loop));
    hatch.boundaryCache = path;
    return path;
}

QPainterPath hatchFillBoundary(const HatchEntity& hatch) {
    if (hatch.style != 1 && hatch.style != 2)
        return hatchBoundary(hatch);
    if (!hatch.fillCache.isEmpty())
        return hatch.fillCache;
    std::vector<QPainterPath> loops;
    for (const HatchLoop& loop : hatch.loops)
        loops.push_back(loopPath(loop));
    // How deep each loop lies: 0 an outer boundary, 1 an island in one, 2 and on deeper.
    std::vector<int> depth(loops.size(), 0);
    for (size_t i = 0; i < loops.size(); ++i) {
        if (loops[i].elementCount() == 0)
            continue;
        const QPointF inside = loops[i].elementAt(0);
        for (size_t j = 0; j < loops.size(); ++j)
            if (j != i && loops[j].contains(inside))
                ++depth[i];
    }
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (size_t i = 0; i < loops.size(); ++i)
        if (depth[i] <= (hatch.style == 1 ? 1 : 0))
            path.addPath(loops[i]);
    hatch.fillCache = path;
    return path;
}

double arcSweepDegrees(double startAngle, double endAngle) {
    double sweep = std::fmod(endAngle - startAngle, 360.0);
    if (sweep <= 0)
        sweep += 360.0;
    return sweep;
}

}  // namespace cad
