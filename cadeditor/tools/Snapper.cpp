#include "cadeditor/tools/Snapper.h"

#include "cadeditor/geometry/Intersections.h"
#include "cadeditor/tools/SnapSettings.h"
#include "cadeditor/view/SpatialIndex.h"

namespace cad {

namespace {

struct Candidate {
    SnapHit hit;
    double distance = 0.0;
};

int rank(SnapKind kind) {
    return static_cast<int>(kind);
}

class Collector {
public:
    Collector(Point2 cursor, double aperture) : m_cursor(cursor), m_aperture(aperture) {}

    // Nearest wins, Nearest itself only when nothing else is there; on a tie the kind that
    // ranks first (an endpoint before an intersection before a midpoint).
    void offer(SnapKind kind, Point2 p) {
        const double d = distance(p, m_cursor);
        if (!(d <= m_aperture))
            return;
        const bool nearest = kind == SnapKind::Nearest;
        const bool bestNearest = m_best.hit.kind == SnapKind::Nearest;
        const double tie = 1e-12 * m_aperture;
        bool better = !m_found || (!nearest && bestNearest);
        if (m_found && nearest == bestNearest)
            better = d < m_best.distance - tie ||
                     (std::abs(d - m_best.distance) <= tie && rank(kind) < rank(m_best.hit.kind));
        if (better) {
            m_best = Candidate{{kind, p}, d};
            m_found = true;
        }
    }
    std::optional<SnapHit> best() const {
        if (!m_found)
            return std::nullopt;
        return m_best.hit;
    }

private:
    Point2 m_cursor;
    double m_aperture;
    bool m_found = false;
    Candidate m_best;
};

void perpendicularFeet(const Piece& piece, Point2 from, Collector& out) {
    if (piece.kind == Piece::Segment) {
        double t = piece.parameterOf(from);
        if (onPiece(piece, t))
            out.offer(SnapKind::Perpendicular, piece.a + (piece.b - piece.a) * t);
        return;
    }
    const double d = distance(from, piece.center);
    if (d == 0)
        return;
    const Point2 u = (from - piece.center) * (1.0 / d);
    for (const Point2 foot : {piece.center + u * piece.radius, piece.center - u * piece.radius}) {
        double t = piece.parameterOf(foot);
        if (onPiece(piece, t))
            out.offer(SnapKind::Perpendicular, foot);
    }
}

}  // namespace

QString snapName(SnapKind kind) {
    switch (kind) {
        case SnapKind::Endpoint:
            return QStringLiteral("끝점");
        case SnapKind::Midpoint:
            return QStringLiteral("중간점");
        case SnapKind::Intersection:
            return QStringLiteral("교차점");
        case SnapKind::Perpendicular:
            return QStringLiteral("수직");
        case SnapKind::Nearest:
            return QStringLiteral("근처점");
    }
    return {};
}

std::optional<SnapHit> findSnap(const Document& document, const SpatialIndex& index,
                                const SnapSettings& snaps, Point2 cursor, double aperture,
                                std::optional<Point2> from) {
    if (!(snaps.endpoint || snaps.midpoint || snaps.intersection || snaps.nearest || snaps.normal))
        return std::nullopt;
    Collector out(cursor, aperture);
    std::vector<Piece> near;
    // Perpendicular feet may lie anywhere on a long line: look along the whole aperture only.
    for (const Entity* e : index.query(Box::around(cursor, aperture))) {
        if (!document.isShown(*e))
            continue;
        if (const auto* point = entityCast<PointEntity>(e)) {
            if (snaps.endpoint)
                out.offer(SnapKind::Endpoint, point->position);
            continue;
        }
        for (const Piece& piece : entityPieces(document, *e)) {
            if (!(piece.distanceTo(cursor) <= aperture))
                continue;
            if (snaps.endpoint) {
                if (piece.endpointA)
                    out.offer(SnapKind::Endpoint, piece.a);
                if (piece.endpointB)
                    out.offer(SnapKind::Endpoint, piece.b);
            }
            if (snaps.midpoint && !piece.approximate && !piece.isFullCircle())
                out.offer(SnapKind::Midpoint, piece.midpoint());
            if (snaps.nearest)
                out.offer(SnapKind::Nearest, piece.closestPoint(cursor));
            if (snaps.normal && from)
                perpendicularFeet(piece, *from, out);
            near.push_back(piece);
        }
    }
    if (snaps.intersection && near.size() < 2000)
        for (size_t i = 0; i < near.size(); ++i)
            for (size_t j = i + 1; j < near.size(); ++j)
                for (const Crossing& c : intersect(near[i], near[j]))
                    out.offer(SnapKind::Intersection, c.point);
    return out.best();
}

}  // namespace cad
