// HATCH: its boundary loops and edges, pattern lines, seed points and gradient, read as the
// groups come, in phases.

#include <cmath>

#include "cadeditor/document/HatchPatterns.h"
#include "cadeditor/formats/dxf/entities/KindWriters.h"

namespace cad::dxf {

namespace {

// Reads a HATCH group by group into a HatchEntity and writes one back in the same order. The
// reader runs in three phases, because the same code means different things in different places:
// code 10 is left unclaimed in the head, is a vertex or edge point inside a loop, and is a seed
// point in the tail. Code 91 moves it from head to loops, and 75 moves it on to the tail. Repeated
// items are appended as their first code arrives, and later codes fill the item at the back of its
// list. The writer keeps to this order, so its output can be read back by these phases.
constexpr size_t kMaxItems = 10'000'000;

// Holds the parsing state of one hatch at a time. The entity gets the data, while the members
// remember only where in the record the next group falls. Counts given in the file are claimed but
// not stored, since the lists themselves give the sizes when the hatch is written.
class HatchReader : public KindReader {
public:
    // Resets the state so that one reader can serve several hatches in turn. m_inSources needs no
    // reset here: loops() reads it only after a 92 has added a loop, and that same 92 clears it.
    std::unique_ptr<Entity> create(std::string_view) override {
        m_phase = Phase::Head;
        m_polylineLoop = false;
        m_fitCountSeen = false;
        m_items = 0;
        return std::make_unique<HatchEntity>();
    }

    Taken take(Entity& entity, const Group& g, ReadContext& c) override {
        auto& h = static_cast<HatchEntity&>(entity);
        // Every group offered counts, whatever its code, so this one limit bounds all the lists of
        // a hatch together: vertices, knots, dashes, seeds and the rest. Past ten million the
        // groups are dropped and the entity keeps what it has so far.
        if (++m_items > kMaxItems)
            return Taken::Dropped;
        switch (m_phase) {
            case Phase::Head:
                return head(h, g, c);
            case Phase::Loops:
                return loops(h, g, c);
            case Phase::Tail:
                return tail(h, g, c);
        }
        return Taken::No;
    }

    bool finish(Entity& entity, ReadContext&) override {
        auto& h = static_cast<HatchEntity&>(entity);
        // Written as a negated comparison so that NaN fails it as well. Scales of 0, -2, NaN and
        // infinity all become 1.0, while 0.25 stays as it is. This has to wait until finish,
        // because code 41 may come anywhere in the tail.
        if (!(h.patternScale > 0) || !std::isfinite(h.patternScale))
            h.patternScale = 1.0;
        return true;
    }

private:
    enum class Phase { Head, Loops, Tail };

    // Codes not listed here, such as the elevation point under 10 and the normal under 210 to 230,
    // are answered with No. writeHatch looks for that 10 in the residue before it writes defaults
    // of its own.
    Taken head(HatchEntity& h, const Group& g, ReadContext& c) {
        switch (g.code) {
            case 2:
                h.pattern = c.decode(g.text);
                return Taken::Yes;
            case 70:
                h.solid = g.integer == 1;
                return Taken::Yes;
            case 71:
                h.associative = static_cast<int>(g.integer);
                return Taken::Yes;
            case 91:
                // Only the sign of the count matters, since each loop is added by its own 92. With
                // no loops the tail starts at once; staying in the loops phase would refuse every
                // tail code that came before a 75.
                m_phase = g.integer > 0 ? Phase::Loops : Phase::Tail;
                return Taken::Yes;
            default:
                return Taken::No;
        }
    }

    // The tests run from the general to the particular: end of the loops, start of a new loop,
    // source objects, and only then the contents of the current loop. The order matters because
    // the later steps work on h.loops.back().
    Taken loops(HatchEntity& h, const Group& g, ReadContext& c) {
        if (g.code == 75) {
            m_phase = Phase::Tail;
            // The 75 that ends the loops is itself the hatch style, so it is passed on to tail()
            // instead of being used up here.
            return tail(h, g, c);
        }
        if (g.code == 92) {
            HatchLoop& loop = h.loops.emplace_back();
            loop.flags = static_cast<int>(g.integer);
            // Bit 2 of the loop flags decides how the codes that follow are read. Flags of 7 (4 +
            // 2 + 1) mean a polyline loop, where 72 tells of bulges and 10 adds a vertex; flags of
            // 5 mean separate edges, where 72 starts an edge.
            m_polylineLoop = (loop.flags & 2) != 0;
            m_inSources = false;
            // A polyline loop has no 72 to start an edge, so its single edge is made here. Without
            // it the call to loop.edges.back() below would act on an empty list.
            if (m_polylineLoop) {
                HatchEdge edge;
                edge.type = HatchEdge::Polyline;
                loop.edges.push_back(edge);
            }
            return Taken::Yes;
        }
        if (h.loops.empty())
            return Taken::No;
        HatchLoop& loop = h.loops.back();
        // fitCountNow changes state, so it must be asked only for a 97, which the order of this
        // condition ensures. When it returns true, the group falls through to splineEdge(), which
        // claims it as a count.
        if (g.code == 97 && !fitCountNow(loop, c)) {
            m_inSources = true;
            return Taken::Yes;  // the count follows from the sources
        }
        // A 330 belongs to the loop's sources only after the 97 that counts them. The flag stays
        // set until the next 92, so any number of handles may follow, whatever the count said.
        if (g.code == 330 && m_inSources) {
            loop.sources.push_back(c.handle(g.text));
            return Taken::Yes;
        }
        if (m_polylineLoop)
            return polylineLoop(loop.edges.back(), g, c);
        return edges(loop, g, c);
    }

    // A spline edge of a newer file carries its fit points behind a count of its own, with
    // the same code as the loop's count of sources.
    bool fitCountNow(const HatchLoop& loop, const ReadContext& c) {
        // Take a loop ending in a spline, in version 1027: the first 97 is the fit point count and
        // sets m_fitCountSeen, and the second finds it set and opens the sources. If the last edge
        // is a line, or the version is below 1024, the first 97 already opens the sources.
        if (m_polylineLoop || loop.edges.empty() || loop.edges.back().type != HatchEdge::Spline ||
            c.version() < 1024 || m_fitCountSeen)
            return false;
        m_fitCountSeen = true;
        return true;
    }

    Taken polylineLoop(HatchEdge& edge, const Group& g, ReadContext& c) {
        switch (g.code) {
            case 72:
            case 93:
                return Taken::Yes;  // bulges and the count follow from the vertices
            case 73:
                edge.closed = g.integer != 0;
                return Taken::Yes;
            case 10:
                // The vertex is added on x, with a bulge of zero, and then shares the path of 20,
                // which fills in y. A 42 is optional, so a vertex without one stays a straight
                // segment.
                edge.vertices.push_back({{0.0, 0.0}, 0.0});
                [[fallthrough]];
            case 20:
                if (edge.vertices.empty())
                    return Taken::No;
                return takePoint(edge.vertices.back().p, 10, g, c);
            case 42:
                if (edge.vertices.empty())
                    return Taken::No;
                return takeReal(edge.vertices.back().bulge, g, c);
            default:
                return Taken::No;
        }
    }

    Taken edges(HatchLoop& loop, const Group& g, ReadContext& c) {
        if (g.code == 93)
            return Taken::Yes;  // the count follows from the edges
        if (g.code == 72) {
            // The range is checked before the cast, so an edge record can produce only the four
            // types that 72 numbers in the file, never an arbitrary enum value.
            if (g.integer < 1 || g.integer > 4)
                return Taken::No;
            HatchEdge edge;
            edge.type = static_cast<HatchEdge::Type>(g.integer);
            loop.edges.push_back(edge);
            // The fit point count is expected once per spline, so each new edge starts with it
            // unseen. Otherwise a second spline in the loop would have its fit count taken for the
            // count of sources.
            m_fitCountSeen = false;
            return Taken::Yes;
        }
        if (loop.edges.empty())
            return Taken::No;
        HatchEdge& edge = loop.edges.back();
        // Splines must branch off before the switch, since they share codes with the other edges:
        // 40 is a knot here but a radius there, and 73 is the rational flag here but the direction
        // there.
        if (edge.type == HatchEdge::Spline)
            return splineEdge(edge, g, c);
        switch (g.code) {
            case 10:
            case 20:
                return takePoint(edge.p1, 10, g, c);
            case 11:
            case 21:
                // An arc has only a centre, so a code 11 is not claimed for it. Lines use the
                // second point as their end, and ellipse arcs also carry one.
                return edge.type == HatchEdge::Arc ? Taken::No : takePoint(edge.p2, 11, g, c);
            case 40:
                return takeReal(edge.radius, g, c);
            case 50:
                return takeReal(edge.startAngle, g, c);
            case 51:
                return takeReal(edge.endAngle, g, c);
            case 73:
                edge.ccw = g.integer != 0;
                return Taken::Yes;
            default:
                return Taken::No;
        }
    }

    Taken splineEdge(HatchEdge& edge, const Group& g, ReadContext& c) {
        switch (g.code) {
            case 94:
                // Keeps the degree between 1 and 64, whatever the file says: 0 becomes 1 and 500
                // becomes 64. The clamp is done on the 64-bit value, before narrowing to int could
                // change it.
                edge.degree = static_cast<int>(std::clamp<int64_t>(g.integer, 1, 64));
                return Taken::Yes;
            case 73:
                edge.rational = g.integer != 0;
                return Taken::Yes;
            case 74:
                edge.periodic = g.integer != 0;
                return Taken::Yes;
            case 95:
            case 96:
            case 97:
                return Taken::Yes;  // counts follow from the lists
            case 40:
                return takeReal(edge.knots.emplace_back(), g, c);
            case 42:
                // Weights go into a list of their own and are matched to control points by index,
                // so the writer checks the length of this list before using it.
                return takeReal(edge.weights.emplace_back(), g, c);
            case 10:
                edge.controlPoints.emplace_back();
                [[fallthrough]];
            case 20:
                if (edge.controlPoints.empty())
                    return Taken::No;
                return takePoint(edge.controlPoints.back(), 10, g, c);
            case 11:
                edge.fitPoints.emplace_back();
                [[fallthrough]];
            case 21:
                if (edge.fitPoints.empty())
                    return Taken::No;
                return takePoint(edge.fitPoints.back(), 11, g, c);
            case 12:
            case 22:
                // Either tangent sets the one shared flag, and the writer then puts out both, the
                // one that was never read with whatever value the edge started with.
                edge.hasTangents = true;
                return takePoint(edge.startTangent, 12, g, c);
            case 13:
            case 23:
                edge.hasTangents = true;
                return takePoint(edge.endTangent, 13, g, c);
            default:
                return Taken::No;
        }
    }

    Taken tail(HatchEntity& h, const Group& g, ReadContext& c) {
        switch (g.code) {
            case 75:
                h.style = static_cast<int>(g.integer);
                return Taken::Yes;
            case 76:
                h.patternType = static_cast<int>(g.integer);
                return Taken::Yes;
            case 52:
                return takeReal(h.patternAngle, g, c);
            case 41:
                return takeReal(h.patternScale, g, c);
            case 77:
                h.patternDouble = g.integer != 0;
                return Taken::Yes;
            case 78:
            case 79:
            case 98:
            case 453:
                return Taken::Yes;  // counts follow from the lists
            case 53:
                // Code 53 opens a pattern line. The origin, offset and dash codes that follow go
                // to the last line opened and are refused if there is none.
                h.patternLines.emplace_back();
                return takeReal(h.patternLines.back().angle, g, c);
            case 43:
            case 44:
                if (h.patternLines.empty())
                    return Taken::No;
                // The conditional yields a reference to one of the two members, not a copy, so
                // takeReal stores straight into the pattern line.
                return takeReal(
                    g.code == 43 ? h.patternLines.back().origin.x : h.patternLines.back().origin.y,
                    g, c);
            case 45:
            case 46:
                if (h.patternLines.empty())
                    return Taken::No;
                return takeReal(
                    g.code == 45 ? h.patternLines.back().offset.x : h.patternLines.back().offset.y,
                    g, c);
            case 49:
                if (h.patternLines.empty())
                    return Taken::No;
                return takeReal(h.patternLines.back().dashes.emplace_back(), g, c);
            case 47:
                return takeReal(h.pixelSize, g, c);
            case 10:
                h.seeds.emplace_back();
                [[fallthrough]];
            case 20:
                if (h.seeds.empty())
                    return Taken::No;
                return takePoint(h.seeds.back(), 10, g, c);
            case 450:
                // A zero means the hatch has no gradient. Nothing is created then, and gradient()
                // refuses the codes that follow, because it needs the object made here.
                if (g.integer == 0)
                    return Taken::No;
                h.gradient.ensure();
                return Taken::Yes;
            default:
                return gradient(h, g, c);
        }
    }

    Taken gradient(HatchEntity& h, const Group& g, ReadContext& c) {
        if (!h.gradient)
            return Taken::No;
        HatchGradient& gr = *h.gradient;
        switch (g.code) {
            case 451:
                gr.reserved = static_cast<int>(g.integer);
                return Taken::Yes;
            case 452:
                gr.oneColor = g.integer != 0;
                return Taken::Yes;
            case 460:
                return takeReal(gr.angle, g, c);
            case 461:
                return takeReal(gr.shift, g, c);
            case 462:
                return takeReal(gr.tint, g, c);
            case 463:
                // Each 463 adds to both lists, so colors[i] and values[i] belong together. The 63
                // and 421 that follow describe the colour just added, and before the first 463
                // they are refused.
                gr.colors.emplace_back();
                return takeReal(gr.values.emplace_back(), g, c);
            case 63:
                if (gr.colors.empty() || g.integer < 0 || g.integer > 256)
                    return Taken::No;
                gr.colors.back().index = static_cast<int16_t>(g.integer);
                return Taken::Yes;
            case 421:
                if (gr.colors.empty())
                    return Taken::No;
                gr.colors.back().hasTrueColor = true;
                // Only the low 24 bits are kept, eight for each channel: 0x01FF8040 is stored as
                // 0xFF8040.
                gr.colors.back().rgb = static_cast<uint32_t>(g.integer) & 0xFFFFFFu;
                return Taken::Yes;
            case 470:
                gr.name = c.decode(g.text);
                return Taken::Yes;
            default:
                return Taken::No;
        }
    }

    Phase m_phase = Phase::Head;
    // Set by each 92 for the loop it opens, and read for every group inside that loop.
    bool m_polylineLoop = false;
    bool m_inSources = false;
    // Tells the two meanings of 97 after a spline edge apart; cleared by every 72 that starts an
    // edge.
    bool m_fitCountSeen = false;
    size_t m_items = 0;
};

void writePoint2(RecordWriter& w, int code, Point2 p) {
    w.point(code, p, false);
}

// Writes one edge in the codes that edges() and splineEdge() read. The 72 must come first, since
// the reader creates the edge on it and chooses the meaning of 40 and 73 by its type.
void writeEdge(RecordWriter& w, const HatchEdge& edge, int version) {
    w.integer(72, edge.type);
    switch (edge.type) {
        case HatchEdge::Line:
            writePoint2(w, 10, edge.p1);
            writePoint2(w, 11, edge.p2);
            return;
        case HatchEdge::Arc:
            writePoint2(w, 10, edge.p1);
            w.real(40, edge.radius);
            w.real(50, edge.startAngle);
            w.real(51, edge.endAngle);
            w.integer(73, edge.ccw ? 1 : 0);
            return;
        case HatchEdge::EllipseArc:
            writePoint2(w, 10, edge.p1);
            writePoint2(w, 11, edge.p2);
            w.real(40, edge.radius);
            w.real(50, edge.startAngle);
            w.real(51, edge.endAngle);
            w.integer(73, edge.ccw ? 1 : 0);
            return;
        case HatchEdge::Spline:
            w.integer(94, edge.degree);
            w.integer(73, edge.rational ? 1 : 0);
            w.integer(74, edge.periodic ? 1 : 0);
            w.integer(95, static_cast<int64_t>(edge.knots.size()));
            w.integer(96, static_cast<int64_t>(edge.controlPoints.size()));
            for (double k : edge.knots)
                w.real(40, k);
            for (size_t i = 0; i < edge.controlPoints.size(); ++i) {
                writePoint2(w, 10, edge.controlPoints[i]);
                // The weight follows its own control point. The index test covers a rational
                // spline with fewer weights than points; the remaining points are then written
                // without one.
                if (edge.rational && i < edge.weights.size())
                    w.real(42, edge.weights[i]);
            }
            if (version >= 1024) {
                // Written even when there are no fit points. From version 1024 on, the reader
                // takes the first 97 after a spline for this count, so without it the count of
                // sources would be taken instead and the source handles left unread.
                w.integer(97, static_cast<int64_t>(edge.fitPoints.size()));
                for (const Point2& p : edge.fitPoints)
                    writePoint2(w, 11, p);
                if (edge.hasTangents) {
                    writePoint2(w, 12, edge.startTangent);
                    writePoint2(w, 13, edge.endTangent);
                }
            }
            return;
        case HatchEdge::Polyline:
            return;
    }
}

}  // namespace

std::unique_ptr<KindReader> makeHatchReader() {
    return std::make_unique<HatchReader>();
}

// The order of writing is part of the format here: 91 has to stand before the loops and 75
// directly after them, since these are the codes on which the reader changes phase.
void writeHatch(const HatchEntity& h, WriteContext& c) {
    RecordWriter w(c.out, h.residue.get(), c.markers());
    writeEntityHead(w, h, "HATCH", c);
    w.subclass("AcDbHatch");
    // An elevation point kept from reading takes precedence. The defaults, a zero elevation and a
    // normal along z, are for hatches that have none, such as those made in the editor.
    if (!h.residue || !h.residue->find(10)) {
        w.point(10, {0.0, 0.0}, true);  // the elevation, and the plane it lies in
        w.real(210, 0.0);
        w.real(220, 0.0);
        w.real(230, 1.0);
    }
    w.text(2, h.solid ? QStringLiteral("SOLID") : h.pattern);
    w.integer(70, h.solid ? 1 : 0);
    w.integer(71, h.associative);
    w.integer(91, static_cast<int64_t>(h.loops.size()));
    for (const HatchLoop& loop : h.loops) {
        // The compact polyline form fits only a loop whose single edge is a polyline. Any other
        // mixture, and a loop without edges, takes the edge form below.
        const bool polyline = loop.edges.size() == 1 && loop.edges[0].type == HatchEdge::Polyline;
        if (polyline) {
            const HatchEdge& edge = loop.edges[0];
            // One curved segment is enough to give every vertex a 42: bulges of 0, 0.5 and 0 are
            // all written, while three zeros are left out and 72 says so.
            bool bulges = false;
            for (const PolylineVertex& v : edge.vertices)
                bulges = bulges || v.bulge != 0.0;
            // The bit is set from the actual content, not trusted from the stored flags, because
            // the reader picks its branch by it. Flags of 5 become 7 here, and in the other branch
            // 7 becomes 5.
            w.integer(92, loop.flags | 2);
            w.integer(72, bulges ? 1 : 0);
            w.integer(73, edge.closed ? 1 : 0);
            w.integer(93, static_cast<int64_t>(edge.vertices.size()));
            for (const PolylineVertex& v : edge.vertices) {
                writePoint2(w, 10, v.p);
                if (bulges)
                    w.real(42, v.bulge);
            }
        } else {
            w.integer(92, loop.flags & ~2);
            int count = 0;
            // Polyline edges cannot be expressed among separate edges, so they are skipped below
            // and must not be counted. Each comparison adds 1 or 0.
            for (const HatchEdge& edge : loop.edges)
                count += edge.type != HatchEdge::Polyline;
            w.integer(93, count);
            for (const HatchEdge& edge : loop.edges)
                if (edge.type != HatchEdge::Polyline)
                    writeEdge(w, edge, c.version);
        }
        w.integer(97, static_cast<int64_t>(loop.sources.size()));
        for (uint64_t source : loop.sources)
            w.handle(330, source);
    }
    w.integer(75, h.style);
    w.integer(76, h.patternType);
    // A solid fill has no pattern geometry, so angle, scale and lines are left out together.
    if (!h.solid) {
        w.real(52, h.patternAngle);
        w.real(41, h.patternScale);
        w.integer(77, h.patternDouble ? 1 : 0);
        // Its own lines as read, or those of the named pattern for a hatch made here.
        const std::vector<HatchPatternLine> lines =
            h.patternLines.empty() ? hatchPatternLines(h.pattern, h.patternScale, h.patternAngle)
                                   : h.patternLines;
        w.integer(78, static_cast<int64_t>(lines.size()));
        for (const HatchPatternLine& line : lines) {
            w.real(53, line.angle);
            w.real(43, line.origin.x);
            w.real(44, line.origin.y);
            w.real(45, line.offset.x);
            w.real(46, line.offset.y);
            w.integer(79, static_cast<int64_t>(line.dashes.size()));
            for (double d : line.dashes)
                w.real(49, d);
        }
    }
    if (h.pixelSize != 0.0)
        w.real(47, h.pixelSize);
    w.integer(98, static_cast<int64_t>(h.seeds.size()));
    for (const Point2& p : h.seeds)
        writePoint2(w, 10, p);
    if (h.gradient && c.version >= 1018) {
        const HatchGradient& g = *h.gradient;
        w.integer(450, 1);
        w.integer(451, g.reserved);
        w.integer(452, g.oneColor ? 1 : 0);
        w.integer(453, static_cast<int64_t>(g.colors.size()));
        for (size_t i = 0; i < g.colors.size(); ++i) {
            // The lists may differ in length if the gradient was not built by the reader, so a
            // colour without a value gets 0.0.
            w.real(463, i < g.values.size() ? g.values[i] : 0.0);
            w.integer(63, g.colors[i].index);
            if (g.colors[i].hasTrueColor)
                w.integer(421, g.colors[i].rgb);
        }
        w.real(460, g.angle);
        w.real(461, g.shift);
        w.real(462, g.tint);
        w.text(470, g.name);
    }
}

}  // namespace cad::dxf
