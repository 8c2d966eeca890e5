#include "cadeditor/geometry/EntityCuts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cadeditor/document/Curves.h"
#include "cadeditor/geometry/Intersections.h"

namespace cad {

namespace {

constexpr double kEps = 1e-9;

// An entity's outline walked from start to end: parameter s runs over pieces, piece k from
// k to k + 1.
struct Path {
    std::vector<Piece> pieces;
    bool closed = false;
    double end() const { return static_cast<double>(pieces.size()); }
};

std::optional<Path> pathOf(const Entity& e) {
    Path path;
    switch (e.type()) {
        case EntityType::Line: {
            const auto& l = static_cast<const LineEntity&>(e);
            if (l.start == l.end)
                return std::nullopt;
            path.pieces = {Piece::segment(l.start, l.end)};
            break;
        }
        case EntityType::Arc: {
            const auto& a = static_cast<const ArcEntity&>(e);
            path.pieces = {
                Piece::arc(a.center, a.radius, degToRad(a.startAngle),
                           degToRad(std::fmod(a.endAngle - a.startAngle + 720.0, 360.0)))};
            if (path.pieces[0].sweep == 0)
                path.pieces[0] = Piece::arc(a.center, a.radius, degToRad(a.startAngle), 2 * kPi);
            break;
        }
        case EntityType::Circle: {
            const auto& c = static_cast<const CircleEntity&>(e);
            path.pieces = {Piece::circle(c.center, c.radius)};
            path.closed = true;
            break;
        }
        case EntityType::Polyline: {
            const auto& p = static_cast<const PolylineEntity&>(e);
            if (drawsOtherThanVertices(p))
                return std::nullopt;  // a fitted curve or a mesh: no vertices to cut between
            path.pieces = polylinePieces(p);
            path.closed = p.closed;
            break;
        }
        // Lines and curves only: the rest is cut by exploding it first.
        case EntityType::Point:
        case EntityType::Ellipse:
        case EntityType::Spline:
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
    if (path.pieces.empty())
        return std::nullopt;
    return path;
}

// The pieces between s0 and s1 (s1 may run past the end of a closed path).
std::vector<Piece> span(const Path& path, double s0, double s1) {
    const size_t n = path.pieces.size();
    std::vector<Piece> out;
    double s = s0;
    while (s < s1 - kEps) {
        const double k = std::floor(s + kEps);
        const size_t index = static_cast<size_t>(k) % n;
        const double t0 = std::max(0.0, s - k), t1 = std::min(1.0, s1 - k);
        if (t1 - t0 > kEps)
            out.push_back(path.pieces[index].part(t0, t1));
        s = k + 1;
    }
    return out;
}

std::unique_ptr<Entity> arcFrom(const Piece& first, double sweep) {
    Piece arc = Piece::arc(first.center, first.radius, first.start, sweep);
    if (sweep < 0)
        arc = arc.reversed();
    auto e = std::make_unique<ArcEntity>();
    e->center = arc.center;
    e->radius = arc.radius;
    e->startAngle = normalizedAngle(arc.start) * 180.0 / kPi;
    e->endAngle = normalizedAngle(arc.start + arc.sweep) * 180.0 / kPi;
    return e;
}

// The entity of the source's kind (a circle's parts are arcs) along the pieces.
std::unique_ptr<Entity> fromPieces(const Entity& source, const std::vector<Piece>& pieces) {
    if (pieces.empty())
        return nullptr;
    std::unique_ptr<Entity> out;
    switch (source.type()) {
        case EntityType::Line: {
            auto line = std::make_unique<LineEntity>();
            line->start = pieces.front().a;
            line->end = pieces.back().b;
            out = std::move(line);
            break;
        }
        case EntityType::Arc:
        case EntityType::Circle: {
            double sweep = 0.0;
            for (const Piece& p : pieces)
                sweep += p.sweep;
            out = arcFrom(pieces.front(), sweep);
            break;
        }
        case EntityType::Polyline: {
            const auto& from = static_cast<const PolylineEntity&>(source);
            auto polyline = std::make_unique<PolylineEntity>();
            polyline->constantWidth = from.constantWidth;
            polyline->lightweight = from.lightweight;
            for (const Piece& p : pieces)
                polyline->vertices.push_back({p.a, p.bulgeValue()});
            polyline->vertices.push_back({pieces.back().b, 0.0});
            out = std::move(polyline);
            break;
        }
        // pathOf gives no other kind a path.
        case EntityType::Point:
        case EntityType::Ellipse:
        case EntityType::Spline:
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
            return nullptr;
    }
    copyProperties(*out, source);
    out->id = 0;
    return out;
}

double parameterOn(const Path& path, Point2 p) {
    double best = std::numeric_limits<double>::infinity(), s = 0.0;
    for (size_t k = 0; k < path.pieces.size(); ++k) {
        const Piece& piece = path.pieces[k];
        const double d = piece.distanceTo(p);
        if (d < best) {
            best = d;
            double t = piece.parameterOf(piece.closestPoint(p));
            onPiece(piece, t);
            s = k + t;
        }
    }
    return s;
}

std::vector<double> cutsOf(const Path& path, const std::vector<Piece>& edges) {
    std::vector<double> cuts;
    const double n = path.end();
    for (size_t k = 0; k < path.pieces.size(); ++k)
        for (const Piece& edge : edges)
            for (const Crossing& c : intersect(path.pieces[k], edge)) {
                double s = k + c.t1;
                if (path.closed && s >= n - kEps)
                    s = 0.0;
                if (!path.closed && (s <= kEps || s >= n - kEps))
                    continue;  // at an end there is nothing to cut off
                cuts.push_back(s);
            }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end(),
                           [](double a, double b) { return std::abs(a - b) <= 1e-7; }),
               cuts.end());
    return cuts;
}

EntityList keep(const Entity& target, const Path& path,
                const std::vector<std::pair<double, double>>& spans) {
    EntityList out;
    for (const auto& [s0, s1] : spans)
        if (auto e = fromPieces(target, span(path, s0, s1)))
            out.push_back(std::move(e));
    if (!out.empty())
        out.front()->id = target.id;
    return out;
}

const QString kOnlyCuttable = QStringLiteral("선, 호, 원, 폴리선만 다룰 수 있습니다");

}  // namespace

bool isCuttable(const Entity& e) {
    return pathOf(e).has_value();
}

std::optional<EntityList> trimEntity(const Entity& target, Point2 pick,
                                     const std::vector<Piece>& edges, QString* why) {
    const auto path = pathOf(target);
    if (!path) {
        *why = kOnlyCuttable;
        return std::nullopt;
    }
    const std::vector<double> cuts = cutsOf(*path, edges);
    const double s = parameterOn(*path, pick), n = path->end();
    std::optional<double> lo, hi;
    for (double c : cuts) {
        if (c < s)
            lo = c;
        else if (c > s && !hi)
            hi = c;
    }
    if (!path->closed) {
        if (!lo && !hi) {
            *why = QStringLiteral("자를 경계와 만나지 않습니다");
            return std::nullopt;
        }
        std::vector<std::pair<double, double>> spans;
        if (lo)
            spans.emplace_back(0.0, *lo);
        if (hi)
            spans.emplace_back(*hi, n);
        return keep(target, *path, spans);
    }
    if (cuts.size() < 2) {
        *why = QStringLiteral("닫힌 객체는 경계와 두 곳 이상에서 만나야 자를 수 있습니다");
        return std::nullopt;
    }
    const double a = lo ? *lo : cuts.back() - n;
    const double b = hi ? *hi : cuts.front() + n;
    return keep(target, *path, {{b, a + n}});
}

std::unique_ptr<Entity> extendEntity(const Entity& target, Point2 pick,
                                     const std::vector<Piece>& edges, QString* why) {
    const auto path = pathOf(target);
    if (!path) {
        *why = kOnlyCuttable;
        return nullptr;
    }
    if (path->closed) {
        *why = QStringLiteral("닫힌 객체는 연장할 수 없습니다");
        return nullptr;
    }
    const bool atEnd = parameterOn(*path, pick) > path->end() / 2;
    // The piece at that end, running towards the end that grows.
    const Piece last = atEnd ? path->pieces.back() : path->pieces.front().reversed();
    std::optional<double> best;
    for (const Piece& edge : edges)
        for (const Crossing& c : intersect(last, edge, true, false)) {
            const bool beyond =
                last.kind == Piece::Segment
                    ? c.t1 > 1 + kEps
                    : c.t1 > 1 + kEps && c.t1 * std::abs(last.sweep) < 2 * kPi - kEps;
            if (beyond && (!best || c.t1 < *best))
                best = c.t1;
        }
    if (!best) {
        *why = QStringLiteral("연장할 경계를 찾지 못했습니다");
        return nullptr;
    }
    Piece grown = last;
    if (last.kind == Piece::Segment) {
        grown.b = last.a + (last.b - last.a) * *best;
    } else {
        grown = Piece::arc(last.center, last.radius, last.start, last.sweep * *best);
        grown.a = last.a;
    }
    std::vector<Piece> pieces = path->pieces;
    if (atEnd)
        pieces.back() = grown;
    else
        pieces.front() = grown.reversed();
    std::unique_ptr<Entity> out = fromPieces(target, pieces);
    out->id = target.id;
    return out;
}

std::optional<EntityList> breakEntity(const Entity& target, Point2 first, Point2 second,
                                      QString* why) {
    const auto path = pathOf(target);
    if (!path) {
        *why = kOnlyCuttable;
        return std::nullopt;
    }
    const double n = path->end();
    double s1 = parameterOn(*path, first), s2 = parameterOn(*path, second);
    const bool same = std::abs(s1 - s2) <= 1e-9 * n;
    if (!path->closed) {
        if (same) {
            if (s1 <= kEps || s1 >= n - kEps) {
                *why = QStringLiteral("끝점에서는 끊을 수 없습니다");
                return std::nullopt;
            }
            return keep(target, *path, {{0.0, s1}, {s1, n}});
        }
        if (s1 > s2)
            std::swap(s1, s2);
        std::vector<std::pair<double, double>> spans;
        if (s1 > kEps)
            spans.emplace_back(0.0, s1);
        if (s2 < n - kEps)
            spans.emplace_back(s2, n);
        return keep(target, *path, spans);
    }
    if (same) {
        if (target.type() == EntityType::Circle) {
            *why = QStringLiteral("원은 서로 다른 두 점에서 끊어야 합니다");
            return std::nullopt;
        }
        return keep(target, *path, {{s1, s1 + n}});
    }
    // From the first point on, the way the outline runs, to the second goes away.
    return keep(target, *path, {{s2, s1 < s2 ? s1 + n : s1}});
}

namespace {

// The carrier of a line or arc offset by d to either side (a line) or in and out (a circle).
std::vector<Piece> offsets(const Piece& p, double d) {
    if (p.kind == Piece::Segment) {
        const Point2 dir = p.tangentAt(0), n{-dir.y, dir.x};
        return {Piece::segment(p.a + n * d, p.b + n * d), Piece::segment(p.a - n * d, p.b - n * d)};
    }
    std::vector<Piece> out{Piece::circle(p.center, p.radius + d)};
    if (p.radius - d > 0)
        out.push_back(Piece::circle(p.center, p.radius - d));
    else if (d == 0)
        out.push_back(Piece::circle(p.center, p.radius));
    return out;
}

Point2 touching(const Piece& p, Point2 center) {
    if (p.kind == Piece::Segment)
        return p.a + (p.b - p.a) * p.parameterOf(center);
    const double d = distance(center, p.center);
    return d > 0 ? p.center + (center - p.center) * (p.radius / d) : p.a;
}

// The line or arc shortened or grown to the touching point, keeping the side picked.
std::unique_ptr<Entity> trimmedTo(const Entity& e, const Piece& p, Point2 touch, Point2 pick,
                                  QString* why) {
    if (p.kind == Piece::Segment) {
        const double tTouch = p.parameterOf(touch), tPick = p.parameterOf(pick);
        auto line = std::make_unique<LineEntity>();
        copyProperties(*line, e);
        // The end on the picked side of the touching point stays.
        if (tPick >= tTouch) {
            line->start = touch;
            line->end = p.b;
            if (1.0 - tTouch <= kEps) {
                *why = QStringLiteral("반지름이 너무 큽니다");
                return nullptr;
            }
        } else {
            line->start = p.a;
            line->end = touch;
            if (tTouch <= kEps) {
                *why = QStringLiteral("반지름이 너무 큽니다");
                return nullptr;
            }
        }
        return line;
    }
    const auto& arc = static_cast<const ArcEntity&>(e);
    const double touchAngle =
        normalizedAngle(std::atan2(touch.y - p.center.y, touch.x - p.center.x)) * 180.0 / kPi;
    const double pickAngle =
        normalizedAngle(std::atan2(pick.y - p.center.y, pick.x - p.center.x)) * 180.0 / kPi;
    auto contains = [](double start, double end, double a) {
        const double sweep = std::fmod(end - start + 720.0, 360.0);
        return std::fmod(a - start + 720.0, 360.0) <= sweep;
    };
    const double originalSweep = std::fmod(arc.endAngle - arc.startAngle + 720.0, 360.0);
    // Either end may move to the touching point; the one that keeps the pick wins.
    const bool moveStart = contains(touchAngle, arc.endAngle, pickAngle);
    const bool moveEnd = contains(arc.startAngle, touchAngle, pickAngle);
    bool start = moveStart;
    if (moveStart == moveEnd) {
        const double a = std::fmod(arc.endAngle - touchAngle + 720.0, 360.0);
        const double b = std::fmod(touchAngle - arc.startAngle + 720.0, 360.0);
        start = std::abs(a - originalSweep) <= std::abs(b - originalSweep);
    }
    auto out = std::make_unique<ArcEntity>(arc);
    out->bounds = CompactBox();
    if (start)
        out->startAngle = touchAngle;
    else
        out->endAngle = touchAngle;
    return out;
}

std::unique_ptr<Entity> filletArc(const Entity& like, Point2 center, double radius, Point2 from,
                                  Point2 to) {
    const double a = normalizedAngle(std::atan2(from.y - center.y, from.x - center.x));
    const double b = normalizedAngle(std::atan2(to.y - center.y, to.x - center.x));
    const bool ccw = normalizedAngle(b - a) <= kPi;
    auto arc = std::make_unique<ArcEntity>();
    copyProperties(*arc, like);
    arc->id = 0;
    arc->center = center;
    arc->radius = radius;
    arc->startAngle = (ccw ? a : b) * 180.0 / kPi;
    arc->endAngle = (ccw ? b : a) * 180.0 / kPi;
    return arc;
}

std::optional<FilletResult> filletLines(const Entity& first, const Piece& a, Point2 pickA,
                                        const Entity& second, const Piece& b, Point2 pickB,
                                        double radius, QString* why) {
    const auto corner = intersect(a, b, true, true);
    if (corner.empty()) {
        *why = QStringLiteral("평행한 선은 모깎기할 수 없습니다");
        return std::nullopt;
    }
    const Point2 x = corner.front().point;
    auto away = [&](const Piece& p, Point2 pick) {
        const Point2 dir = p.tangentAt(0);
        double side = (pick.x - x.x) * dir.x + (pick.y - x.y) * dir.y;
        if (std::abs(side) <= kEps * (1 + p.length())) {  // picked at the corner: the far end
            const Point2 far = distance(p.a, x) > distance(p.b, x) ? p.a : p.b;
            side = (far.x - x.x) * dir.x + (far.y - x.y) * dir.y;
        }
        return side >= 0 ? dir : dir * -1.0;
    };
    const Point2 ua = away(a, pickA), ub = away(b, pickB);
    const double cosine = std::clamp(ua.x * ub.x + ua.y * ub.y, -1.0, 1.0);
    const double theta = std::acos(cosine);
    if (theta <= kEps || theta >= kPi - kEps) {
        *why = QStringLiteral("평행한 선은 모깎기할 수 없습니다");
        return std::nullopt;
    }
    const double along = radius / std::tan(theta / 2);
    const Point2 ta = x + ua * along, tb = x + ub * along;
    FilletResult result;
    result.first = trimmedTo(first, a, ta, x + ua * (along + 1.0), why);
    result.second = trimmedTo(second, b, tb, x + ub * (along + 1.0), why);
    if (!result.first || !result.second)
        return std::nullopt;
    if (radius > 0) {
        const Point2 bisector = ua + ub;
        const double len = std::hypot(bisector.x, bisector.y);
        const Point2 center = x + bisector * (radius / std::sin(theta / 2) / len);
        result.arc = filletArc(first, center, radius, ta, tb);
    }
    return result;
}

}  // namespace

std::optional<FilletResult> filletEntities(const Entity& first, Point2 pickFirst,
                                           const Entity& second, Point2 pickSecond, double radius,
                                           QString* why) {
    const auto lineOrArc = [](const Entity& e) {
        return e.type() == EntityType::Line || e.type() == EntityType::Arc;
    };
    if (!lineOrArc(first) || !lineOrArc(second)) {
        *why = QStringLiteral("선과 호만 모깎기할 수 있습니다");
        return std::nullopt;
    }
    if (first.id == second.id) {
        *why = QStringLiteral("서로 다른 두 객체를 고르십시오");
        return std::nullopt;
    }
    if (radius < 0) {
        *why = QStringLiteral("반지름은 0 이상이어야 합니다");
        return std::nullopt;
    }
    const Piece a = pathOf(first)->pieces.front(), b = pathOf(second)->pieces.front();
    if (a.kind == Piece::Segment && b.kind == Piece::Segment)
        return filletLines(first, a, pickFirst, second, b, pickSecond, radius, why);

    // With an arc: the centres that lie the radius away from both, the one whose touching
    // points are nearest the picks.
    std::optional<Point2> best;
    double bestScore = std::numeric_limits<double>::infinity();
    for (const Piece& oa : offsets(a, radius))
        for (const Piece& ob : offsets(b, radius))
            for (const Crossing& c : intersect(oa, ob, true, true)) {
                const double score = distance(touching(a, c.point), pickFirst) +
                                     distance(touching(b, c.point), pickSecond);
                if (score < bestScore) {
                    bestScore = score;
                    best = c.point;
                }
            }
    if (!best) {
        *why = QStringLiteral("그 반지름으로는 두 객체에 닿는 호를 만들 수 없습니다");
        return std::nullopt;
    }
    const Point2 ta = touching(a, *best), tb = touching(b, *best);
    FilletResult result;
    result.first = trimmedTo(first, a, ta, pickFirst, why);
    result.second = trimmedTo(second, b, tb, pickSecond, why);
    if (!result.first || !result.second)
        return std::nullopt;
    if (radius > 0)
        result.arc = filletArc(first, *best, radius, ta, tb);
    return result;
}

}  // namespace cad
