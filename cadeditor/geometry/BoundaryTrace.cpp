#include "cadeditor/geometry/BoundaryTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "cadeditor/geometry/Intersections.h"
#include "cadeditor/geometry/Measures.h"

namespace cad {

namespace {

Box pieceBox(const Piece& p) {
    Box b;
    if (p.kind == Piece::Segment) {
        b.add(p.a);
        b.add(p.b);
    } else {
        b = Box::around(p.center, p.radius);
    }
    return b;
}

struct Graph {
    std::vector<Piece> edges;                // half-edge 2e runs a to b, 2e+1 b to a
    std::vector<int> from;                   // node each half-edge leaves
    std::vector<std::vector<int>> outgoing;  // per node, sorted counter-clockwise
    std::vector<int> component;              // per edge

    Piece half(int h) const { return h % 2 == 0 ? edges[h / 2] : edges[h / 2].reversed(); }
    int twin(int h) const { return h ^ 1; }
    int head(int h) const { return from[twin(h)]; }
    int next(int h) const {
        const std::vector<int>& around = outgoing[head(h)];
        const auto it = std::find(around.begin(), around.end(), twin(h));
        const size_t i = static_cast<size_t>(it - around.begin());
        return around[(i + around.size() - 1) % around.size()];
    }
};

// Nodes merged within a tolerance, through a grid of cells that size.
class NodeTable {
public:
    explicit NodeTable(double tolerance) : m_tolerance(tolerance) {}
    int node(Point2 p) {
        const long long cx = static_cast<long long>(std::floor(p.x / m_tolerance));
        const long long cy = static_cast<long long>(std::floor(p.y / m_tolerance));
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                auto it = m_cells.find({cx + dx, cy + dy});
                if (it != m_cells.end() && distance(m_points[it->second], p) <= m_tolerance)
                    return it->second;
            }
        m_points.push_back(p);
        const int index = static_cast<int>(m_points.size()) - 1;
        m_cells[{cx, cy}] = index;
        return index;
    }
    size_t size() const { return m_points.size(); }

private:
    double m_tolerance;
    std::vector<Point2> m_points;
    std::map<std::pair<long long, long long>, int> m_cells;
};

std::vector<Piece> splitAtCrossings(const std::vector<Piece>& pieces, double tolerance) {
    std::vector<std::vector<double>> cuts(pieces.size());
    std::vector<Box> boxes;
    boxes.reserve(pieces.size());
    for (const Piece& p : pieces)
        boxes.push_back(pieceBox(p));
    for (size_t i = 0; i < pieces.size(); ++i) {
        cuts[i] = {0.0, 1.0};
        if (pieces[i].isFullCircle())
            cuts[i].push_back(0.5);  // a circle is two arcs between two nodes
    }
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            if (!boxes[i].intersects(boxes[j]))
                continue;
            for (const Crossing& c : intersect(pieces[i], pieces[j])) {
                cuts[i].push_back(c.t1);
                cuts[j].push_back(c.t2);
            }
        }
    std::vector<Piece> out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::vector<double>& t = cuts[i];
        std::sort(t.begin(), t.end());
        const double length = pieces[i].length();
        for (size_t k = 0; k + 1 < t.size(); ++k) {
            if ((t[k + 1] - t[k]) * length <= tolerance)
                continue;
            out.push_back(pieces[i].part(t[k], t[k + 1]));
        }
    }
    return out;
}

Graph buildGraph(const std::vector<Piece>& pieces, double tolerance) {
    Graph g;
    NodeTable nodes(tolerance);
    std::vector<std::pair<int, int>> ends;
    for (const Piece& p : pieces) {
        const int a = nodes.node(p.a), b = nodes.node(p.b);
        if (a == b && p.kind == Piece::Segment)
            continue;
        g.edges.push_back(p);
        ends.push_back({a, b});
    }
    // Edges with an end that leads nowhere bound nothing: pruned until none is left.
    std::vector<bool> alive(g.edges.size(), true);
    for (bool pruned = true; pruned;) {
        pruned = false;
        std::vector<int> degree(nodes.size(), 0);
        for (size_t e = 0; e < ends.size(); ++e)
            if (alive[e]) {
                ++degree[ends[e].first];
                ++degree[ends[e].second];
            }
        for (size_t e = 0; e < ends.size(); ++e)
            if (alive[e] && (degree[ends[e].first] < 2 || degree[ends[e].second] < 2)) {
                alive[e] = false;
                pruned = true;
            }
    }
    Graph kept;
    kept.outgoing.resize(nodes.size());
    std::vector<std::pair<int, int>> keptEnds;
    for (size_t e = 0; e < g.edges.size(); ++e)
        if (alive[e]) {
            kept.edges.push_back(g.edges[e]);
            keptEnds.push_back(ends[e]);
        }
    kept.from.resize(kept.edges.size() * 2);
    std::vector<double> angle(kept.edges.size() * 2);
    for (size_t e = 0; e < kept.edges.size(); ++e) {
        for (int side = 0; side < 2; ++side) {
            const int h = static_cast<int>(2 * e) + side;
            kept.from[h] = side == 0 ? keptEnds[e].first : keptEnds[e].second;
            // The direction a little way along, so a line and an arc leaving the same way
            // still come in order.
            const Piece p = kept.half(h);
            const Point2 ahead = p.pointAt(0.01) - p.a;
            angle[h] = std::atan2(ahead.y, ahead.x);
            kept.outgoing[kept.from[h]].push_back(h);
        }
    }
    for (auto& around : kept.outgoing)
        std::sort(around.begin(), around.end(), [&](int a, int b) { return angle[a] < angle[b]; });
    // Connected components, for islands.
    kept.component.assign(kept.edges.size(), -1);
    int count = 0;
    for (size_t start = 0; start < kept.edges.size(); ++start) {
        if (kept.component[start] >= 0)
            continue;
        std::vector<int> stack{static_cast<int>(start)};
        kept.component[start] = count;
        while (!stack.empty()) {
            const int e = stack.back();
            stack.pop_back();
            for (int node : {keptEnds[e].first, keptEnds[e].second})
                for (int h : kept.outgoing[node])
                    if (kept.component[h / 2] < 0) {
                        kept.component[h / 2] = count;
                        stack.push_back(h / 2);
                    }
        }
        ++count;
    }
    return kept;
}

std::vector<int> walk(const Graph& g, int start) {
    std::vector<int> loop;
    int h = start;
    for (size_t steps = 0; steps <= g.from.size(); ++steps) {
        loop.push_back(h);
        h = g.next(h);
        if (h == start)
            return loop;
    }
    return {};
}

std::vector<Piece> piecesOf(const Graph& g, const std::vector<int>& loop) {
    std::vector<Piece> out;
    for (int h : loop)
        out.push_back(g.half(h));
    return out;
}

std::vector<Point2> outline(const std::vector<Piece>& loop) {
    std::vector<Point2> points;
    for (const Piece& p : loop) {
        const int steps = p.kind == Piece::Arc ? 16 : 1;
        for (int i = 0; i < steps; ++i)
            points.push_back(p.pointAt(static_cast<double>(i) / steps));
    }
    return points;
}

struct Hit {
    double along;
    int halfEdge;  // the side with the ray's origin on its left
};

// Crossings of the ray from p towards +x with the edges (of one component, or all).
std::vector<Hit> castRay(const Graph& g, Point2 p, double reach, int onlyComponent = -1) {
    const Piece ray = Piece::segment(p, {p.x + reach, p.y});
    std::vector<Hit> hits;
    for (size_t e = 0; e < g.edges.size(); ++e) {
        if (onlyComponent >= 0 && g.component[e] != onlyComponent)
            continue;
        for (const Crossing& c : intersect(g.edges[e], ray)) {
            const double ty = g.edges[e].tangentAt(c.t1).y;
            if (c.t2 <= 0 || std::abs(ty) < 1e-9)
                continue;  // behind the point, or grazing
            hits.push_back({c.t2, static_cast<int>(2 * e) + (ty > 0 ? 0 : 1)});
        }
    }
    std::sort(hits.begin(), hits.end(),
              [](const Hit& a, const Hit& b) { return a.along < b.along; });
    return hits;
}

}  // namespace

std::optional<TracedBoundary> traceBoundary(const std::vector<Piece>& pieces, Point2 inside) {
    Box all;
    for (const Piece& p : pieces)
        all.addBox(pieceBox(p));
    if (all.isEmpty())
        return std::nullopt;
    const double size = std::max({all.width(), all.height(), 1e-9});
    const double tolerance = size * 1e-9;
    const Graph g = buildGraph(splitAtCrossings(pieces, tolerance), tolerance);
    const double reach = (all.maxX - inside.x) + size + 1.0;

    TracedBoundary boundary;
    std::vector<int> used;  // components already part of the answer
    std::optional<std::vector<Piece>> outer;
    for (const Hit& hit : castRay(g, inside, reach)) {
        const int component = g.component[hit.halfEdge / 2];
        if (std::find(used.begin(), used.end(), component) != used.end())
            continue;
        const std::vector<int> loop = walk(g, hit.halfEdge);
        if (loop.empty())
            continue;
        std::vector<Piece> loopPieces = piecesOf(g, loop);
        used.push_back(component);
        if (loopArea(loopPieces) > 0) {
            outer = std::move(loopPieces);
            break;
        }
        // The point lies outside this shape: it is an island of the region sought.
        boundary.loops.push_back(std::move(loopPieces));
    }
    if (!outer)
        return std::nullopt;
    boundary.loops.insert(boundary.loops.begin(), *outer);

    // The other shapes inside the outer loop are islands too (those inside an island are not).
    const std::vector<Point2> outerOutline = outline(*outer);
    std::vector<std::vector<Point2>> islandOutlines;
    for (size_t i = 1; i < boundary.loops.size(); ++i)
        islandOutlines.push_back(outline(boundary.loops[i]));
    int components = 0;
    for (int c : g.component)
        components = std::max(components, c + 1);
    for (int c = 0; c < components; ++c) {
        if (std::find(used.begin(), used.end(), c) != used.end())
            continue;
        // A ray from left of the shape, at the height of one of its edges, meets its outline
        // first.
        double minX = std::numeric_limits<double>::infinity();
        std::optional<Point2> probe;
        for (size_t e = 0; e < g.edges.size(); ++e) {
            if (g.component[e] != c)
                continue;
            minX = std::min(minX, pieceBox(g.edges[e]).minX);
            if (!probe && std::abs(g.edges[e].tangentAt(0.5).y) > 1e-6)
                probe = g.edges[e].midpoint();
        }
        if (!probe || !polygonContains(outerOutline, *probe))
            continue;
        bool nested = false;
        for (const auto& island : islandOutlines)
            nested = nested || polygonContains(island, *probe);
        if (nested)
            continue;
        const std::vector<Hit> hits = castRay(g, {minX - size * 0.01, probe->y}, reach + size, c);
        if (hits.empty())
            continue;
        const std::vector<int> loop = walk(g, hits.front().halfEdge);
        if (loop.empty())
            continue;
        boundary.loops.push_back(piecesOf(g, loop));
        islandOutlines.push_back(outline(boundary.loops.back()));
    }
    return boundary;
}

}  // namespace cad
