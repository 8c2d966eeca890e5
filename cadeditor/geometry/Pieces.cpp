#include "cadeditor/geometry/Pieces.h"

#include <cmath>

#include "cadeditor/document/Curves.h"
#include "cadeditor/document/EntityPictures.h"

namespace cad {

namespace {

constexpr int kMaxBlockDepth = 4;
constexpr size_t kMaxPieces = 20000;  // a block array is not worth more for one pick

Point2 onCircle(Point2 center, double radius, double angle) {
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

void addFlattened(std::vector<Piece>& out, const std::vector<Point2>& points, bool closed) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Piece p = Piece::segment(points[i], points[i + 1]);
        p.approximate = true;
        p.endpointA = i == 0 && !closed;
        p.endpointB = i + 2 == points.size() && !closed;
        out.push_back(p);
    }
}

std::vector<Point2> ellipsePoints(const EllipseEntity& e) {
    double sweep = e.endParam - e.startParam;
    if (sweep <= 0)
        sweep += 2 * kPi;
    if (!std::isfinite(sweep) || sweep > 2 * kPi)
        sweep = 2 * kPi;
    const int steps = std::max(8, static_cast<int>(std::ceil(96 * sweep / (2 * kPi))));
    const Point2 minor{-e.majorAxis.y * e.ratio, e.majorAxis.x * e.ratio};
    std::vector<Point2> points;
    points.reserve(steps + 1);
    for (int i = 0; i <= steps; ++i) {
        const double t = e.startParam + sweep * i / steps;
        points.push_back(e.center + e.majorAxis * std::cos(t) + minor * std::sin(t));
    }
    return points;
}

// A piece under a map that may stretch: arcs are flattened first.
void addMapped(std::vector<Piece>& out, const Piece& piece, const Affine& m) {
    if (m.isSimilarity()) {
        out.push_back(piece.transformed(m));
        return;
    }
    if (piece.kind == Piece::Segment) {
        Piece p = piece;
        p.a = m.map(piece.a);
        p.b = m.map(piece.b);
        out.push_back(p);
        return;
    }
    const int steps = std::max(4, static_cast<int>(std::ceil(48 * std::abs(piece.sweep) / kPi)));
    std::vector<Point2> points;
    for (int i = 0; i <= steps; ++i)
        points.push_back(m.map(piece.pointAt(static_cast<double>(i) / steps)));
    const size_t first = out.size();
    addFlattened(out, points, false);
    if (out.size() > first) {
        out[first].endpointA = piece.endpointA;
        out.back().endpointB = piece.endpointB;
    }
}

void collect(const Document& document, const Entity& entity, const Affine& m, int depth,
             std::vector<Piece>& out);

// An endless line as a segment well beyond the drawing on both sides (one side for a ray): long
// enough for every snap and crossing the drawing can have, short enough to stay precise.
Piece endlessPiece(const Document& document, const XLineEntity& e) {
    const Box extents = document.extents();
    double reach = 1e4;
    if (!extents.isEmpty())
        reach = std::max(reach, 10 * (distance(e.base, extents.center()) +
                                      std::hypot(extents.width(), extents.height())));
    const double length = std::hypot(e.direction.x, e.direction.y);
    const Point2 d = length > 0 ? e.direction * (1.0 / length) : Point2{1.0, 0.0};
    Piece p = Piece::segment(e.ray ? e.base : e.base - d * reach, e.base + d * reach);
    p.approximate = true;  // no midpoint, and only a ray's base is an end
    p.endpointA = e.ray;
    p.endpointB = false;
    return p;
}

void collectBlock(const Document& document, int blockIndex, const Affine& m, int depth,
                  std::vector<Piece>& out) {
    if (blockIndex < 0 || blockIndex >= static_cast<int>(document.blocks().size()) ||
        depth > kMaxBlockDepth)
        return;
    for (const auto& e : document.block(blockIndex).entities) {
        if (out.size() > kMaxPieces)
            return;
        collect(document, *e, m, depth + 1, out);
    }
}

void collect(const Document& document, const Entity& entity, const Affine& m, int depth,
             std::vector<Piece>& out) {
    std::vector<Piece> own;
    switch (entity.type()) {
        case EntityType::Line: {
            const auto& e = static_cast<const LineEntity&>(entity);
            own.push_back(Piece::segment(e.start, e.end));
            break;
        }
        case EntityType::Circle: {
            const auto& e = static_cast<const CircleEntity&>(entity);
            own.push_back(Piece::circle(e.center, std::abs(e.radius)));
            break;
        }
        case EntityType::Arc: {
            const auto& e = static_cast<const ArcEntity&>(entity);
            own.push_back(Piece::arc(e.center, std::abs(e.radius), degToRad(e.startAngle),
                                     degToRad(arcSweepDegrees(e.startAngle, e.endAngle))));
            break;
        }
        case EntityType::Polyline:
            own = polylinePieces(static_cast<const PolylineEntity&>(entity));
            break;
        case EntityType::Ellipse: {
            const auto& e = static_cast<const EllipseEntity&>(entity);
            const bool full = std::abs(e.endParam - e.startParam) >= 2 * kPi - 1e-9;
            addFlattened(own, ellipsePoints(e), full);
            break;
        }
        case EntityType::Spline: {
            const auto& e = static_cast<const SplineEntity&>(entity);
            addFlattened(own, splinePoints(e, 16), (e.flags & 1) != 0);
            break;
        }
        case EntityType::Solid: {
            const auto& e = static_cast<const SolidEntity&>(entity);
            const Point2 outline[4] = {e.corners[0], e.corners[1], e.corners[3], e.corners[2]};
            for (int i = 0; i < 4; ++i)
                if (!(outline[i] == outline[(i + 1) % 4]))
                    own.push_back(Piece::segment(outline[i], outline[(i + 1) % 4]));
            break;
        }
        case EntityType::Insert: {
            const auto& e = static_cast<const InsertEntity&>(entity);
            if (e.block < 0 || e.block >= static_cast<int>(document.blocks().size()))
                break;
            const Block& block = document.block(e.block);
            const int columns = std::clamp(e.columns, 1, 16), rows = std::clamp(e.rows, 1, 16);
            for (int c = 0; c < columns; ++c)
                for (int r = 0; r < rows; ++r)
                    collectBlock(document, e.block, m * Affine::of(insertTransform(e, block, c, r)),
                                 depth, out);
            return;
        }
        case EntityType::Dimension:
            collectBlock(document, static_cast<const DimensionEntity&>(entity).block, m, depth,
                         out);
            return;
        case EntityType::Face:
        case EntityType::Leader:
        case EntityType::MultiLeader:
        case EntityType::MLine:
        case EntityType::Table:
        case EntityType::Tolerance:
            if (depth <= kMaxBlockDepth)
                for (const auto& part : entityPicture(document, entity, false)) {
                    if (out.size() > kMaxPieces)
                        return;
                    collect(document, *part, m, depth + 1, out);
                }
            return;
        case EntityType::XLine:
            own.push_back(endlessPiece(document, static_cast<const XLineEntity&>(entity)));
            break;
        case EntityType::Wipeout: {
            const std::vector<Point2> outline = static_cast<const WipeoutEntity&>(entity).outline();
            for (size_t i = 0; i < outline.size(); ++i)
                if (!(outline[i] == outline[(i + 1) % outline.size()]))
                    own.push_back(Piece::segment(outline[i], outline[(i + 1) % outline.size()]));
            break;
        }
        // Points snap by themselves; texts, fills, pictures and viewports have no outline to
        // work on; the kinds kept without drawing nothing at all.
        case EntityType::Point:
        case EntityType::Text:
        case EntityType::MText:
        case EntityType::Hatch:
        case EntityType::Image:
        case EntityType::Viewport:
        case EntityType::Other:
            return;
    }
    const bool identity =
        m.m11 == 1 && m.m12 == 0 && m.m21 == 0 && m.m22 == 1 && m.dx == 0 && m.dy == 0;
    for (const Piece& p : own) {
        if (identity)
            out.push_back(p);
        else
            addMapped(out, p, m);
    }
}

}  // namespace

double normalizedAngle(double radians) {
    double a = std::fmod(radians, 2 * kPi);
    if (a < 0)
        a += 2 * kPi;
    if (a >= 2 * kPi)
        a = 0;
    return a;
}

Piece Piece::segment(Point2 a, Point2 b) {
    Piece p;
    p.kind = Segment;
    p.a = a;
    p.b = b;
    return p;
}

Piece Piece::arc(Point2 center, double radius, double start, double sweep) {
    Piece p;
    p.kind = Arc;
    p.center = center;
    p.radius = radius;
    p.start = start;
    p.sweep = sweep;
    p.a = onCircle(center, radius, start);
    p.b = onCircle(center, radius, start + sweep);
    return p;
}

Piece Piece::circle(Point2 center, double radius) {
    Piece p = arc(center, radius, 0.0, 2 * kPi);
    p.b = p.a;
    p.endpointA = p.endpointB = false;
    return p;
}

Piece Piece::bulge(Point2 a, Point2 b, double bulge) {
    if (bulge == 0.0 || !std::isfinite(bulge) || a == b)
        return segment(a, b);
    const BulgeArc arcOf = bulgeArc(a, b, bulge);
    if (!(arcOf.radius > 0))
        return segment(a, b);
    Piece p = arc(arcOf.center, arcOf.radius, arcOf.startAngle, arcOf.sweep);
    p.a = a;  // exactly the vertices
    p.b = b;
    return p;
}

double Piece::length() const {
    return kind == Segment ? distance(a, b) : radius * std::abs(sweep);
}

Point2 Piece::pointAt(double t) const {
    if (t == 0.0)
        return a;
    if (t == 1.0 && !isFullCircle())
        return b;
    if (kind == Segment)
        return a + (b - a) * t;
    return onCircle(center, radius, start + sweep * t);
}

Point2 Piece::tangentAt(double t) const {
    if (kind == Segment) {
        const double len = distance(a, b);
        return len > 0 ? (b - a) * (1.0 / len) : Point2{1, 0};
    }
    const double angle = start + sweep * t;
    const double s = sweep >= 0 ? 1.0 : -1.0;
    return {-std::sin(angle) * s, std::cos(angle) * s};
}

double Piece::parameterOf(Point2 p) const {
    if (kind == Segment) {
        const Point2 d = b - a;
        const double len2 = d.x * d.x + d.y * d.y;
        return len2 > 0 ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2 : 0.0;
    }
    if (sweep == 0)
        return 0.0;
    const double angle = std::atan2(p.y - center.y, p.x - center.x);
    const double rel = normalizedAngle((angle - start) * (sweep > 0 ? 1 : -1));
    return rel / std::abs(sweep);
}

Point2 Piece::closestPoint(Point2 p) const {
    if (kind == Segment)
        return pointAt(std::clamp(parameterOf(p), 0.0, 1.0));
    if (p == center)
        return a;
    const double t = parameterOf(p);
    if (t <= 1.0) {
        const double d = distance(p, center);
        return center + (p - center) * (radius / d);
    }
    return distance(p, a) <= distance(p, b) ? a : b;
}

Piece Piece::reversed() const {
    Piece r = *this;
    r.a = b;
    r.b = a;
    r.endpointA = endpointB;
    r.endpointB = endpointA;
    if (kind == Arc) {
        r.start = start + sweep;
        r.sweep = -sweep;
    }
    return r;
}

Piece Piece::part(double t0, double t1) const {
    Piece p = *this;
    p.a = pointAt(t0);
    p.b = t1 >= 1.0 && !isFullCircle() ? b : pointAt(t1);
    if (kind == Arc) {
        p.start = start + sweep * t0;
        p.sweep = sweep * (t1 - t0);
    }
    p.endpointA = p.endpointB = true;
    return p;
}

double Piece::bulgeValue() const {
    return kind == Arc ? std::tan(sweep / 4.0) : 0.0;
}

Piece Piece::transformed(const Affine& m) const {
    Piece p = *this;
    p.a = m.map(a);
    p.b = m.map(b);
    if (kind == Arc) {
        p.center = m.map(center);
        p.radius = radius * m.scale();
        const Point2 dir = m.mapVector({std::cos(start), std::sin(start)});
        p.start = std::atan2(dir.y, dir.x);
        p.sweep = m.mirrors() ? -sweep : sweep;
    }
    return p;
}

std::vector<Piece> polylinePieces(const PolylineEntity& polyline) {
    std::vector<Piece> pieces;
    if (drawsOtherThanVertices(polyline)) {
        if (polyline.isMesh()) {
            for (const auto& [a, b] : meshEdges(polyline))
                pieces.push_back(Piece::segment(a, b));
            return pieces;
        }
        PolylineEntity curve = polyline;
        curve.vertices = curveVertices(polyline);
        curve.records.reset();
        return polylinePieces(curve);
    }
    const auto& v = polyline.vertices;
    const size_t n = v.size();
    if (n < 2)
        return pieces;
    const size_t segments = polyline.closed ? n : n - 1;
    pieces.reserve(segments);
    for (size_t i = 0; i < segments; ++i) {
        const PolylineVertex& from = v[i];
        const PolylineVertex& to = v[(i + 1) % n];
        if (from.p == to.p)
            continue;
        pieces.push_back(Piece::bulge(from.p, to.p, from.bulge));
        pieces.back().index = static_cast<int>(i);
    }
    return pieces;
}

std::vector<Piece> entityPieces(const Document& document, const Entity& entity) {
    std::vector<Piece> out;
    collect(document, entity, Affine(), 0, out);
    return out;
}

}  // namespace cad
