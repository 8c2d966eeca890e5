// LWPOLYLINE, and POLYLINE with its VERTEX and SEQEND records.

#include <cmath>

#include "cadeditor/formats/dxf/entities/KindWriters.h"
#include "cadeditor/formats/dxf/entities/SubRecordReaders.h"

namespace cad::dxf {

namespace {

// Reads both polyline forms into one PolylineEntity and writes it back in either. The light form
// holds its vertices in one record, so LwPolylineReader does all the work; the heavy form is a
// head read by PolylineReader, followed by VERTEX records that VertexReader parses and addTo
// appends. A negative extrusion z means x is mirrored: the light reader flips its vertices in
// finish, while the heavy one sets a flag there that addTo obeys. The heavy writer reverses this
// and reuses the kept handles and groups of each vertex as long as the counts still match.
constexpr size_t kMaxVertices = 10'000'000;

// DXF 70 of either polyline: closed, and the other flags kept as they are.
Taken takeFlags(PolylineEntity& e, const Group& g) {
    // Bit 1 becomes the closed flag and is removed from the rest, so the writers can join the two
    // again: 129 is stored as closed with 128 left over. The mask 0x7FFF keeps the remainder
    // within a non-negative int16_t.
    e.closed = (g.integer & 1) != 0;
    e.otherFlags = static_cast<int16_t>(g.integer & ~1 & 0x7FFF);
    return Taken::Yes;
}

// Mirroring reverses the direction in which an arc turns, so the sign of the bulge has to change
// along with x; otherwise curved segments would bend to the wrong side.
void mirrorVertices(PolylineEntity& e) {
    for (PolylineVertex& v : e.vertices) {
        v.p.x = -v.p.x;
        v.bulge = -v.bulge;
    }
}

class LwPolylineReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view) override {
        m_extrusionZ = 1.0;
        return std::make_unique<PolylineEntity>();
    }

    Taken take(Entity& entity, const Group& g, ReadContext& c) override {
        auto& e = static_cast<PolylineEntity&>(entity);
        switch (g.code) {
            case 90:
                // The count comes from the file and is only a hint. At most 65536 places are
                // reserved, so a count of two billion costs no more than that, and longer
                // polylines grow as usual.
                if (g.integer > 0)
                    e.vertices.reserve(std::min<size_t>(static_cast<size_t>(g.integer), 1 << 16));
                return Taken::Yes;  // the count follows from the vertices
            case 70:
                return takeFlags(e, g);
            case 43:
                return takeReal(e.constantWidth, g, c);
            case 10: {
                if (e.vertices.size() >= kMaxVertices)
                    return Taken::Dropped;
                e.vertices.push_back({{0.0, 0.0}, 0.0});
                // The widths list stays empty until a vertex needs its own width. Once begun, it
                // has to grow with the vertices, because both are used by the same index.
                if (!e.widths.empty())
                    e.widths.emplace_back(e.constantWidth, e.constantWidth);
                return takePoint(e.vertices.back().p, 10, g, c);
            }
            case 20:
                if (e.vertices.empty())
                    return Taken::No;
                return takePoint(e.vertices.back().p, 10, g, c);
            case 40:
            case 41: {
                if (e.vertices.empty() || !std::isfinite(g.real))
                    return Taken::No;
                const size_t i = e.vertices.size() - 1;
                // 40 and 41 arrive separately, so each sets one end and passes the current value
                // of the other back in. A zero does not start the list, which spares polylines
                // without widths from carrying one.
                if (g.real != 0.0 || !e.widths.empty())
                    e.setWidths(i, g.code == 40 ? g.real : e.startWidth(i),
                                g.code == 41 ? g.real : e.endWidth(i));
                return Taken::Yes;
            }
            case 42:
                if (e.vertices.empty() || !std::isfinite(g.real))
                    return Taken::No;
                e.vertices.back().bulge = g.real;
                return Taken::Yes;
            case 230:
                m_extrusionZ = g.real;
                // The value is noted for finish but the group is not claimed, so it is still
                // treated as unhandled.
                return Taken::No;
            default:
                return Taken::No;
        }
    }

    bool finish(Entity& entity, ReadContext&) override {
        auto& e = static_cast<PolylineEntity&>(entity);
        if (!e.widths.empty())
            e.widths.resize(e.vertices.size(), {e.constantWidth, e.constantWidth});
        // Done only now because the extrusion may come after some or all of the vertices, so no
        // vertex can be flipped reliably as it is read.
        if (m_extrusionZ < 0) {
            mirrorVertices(e);
            e.flags |= Entity::kMirrored;
        }
        return true;
    }

private:
    double m_extrusionZ = 1.0;
};

class PolylineReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view) override {
        m_extrusionZ = 1.0;
        auto e = std::make_unique<PolylineEntity>();
        e->lightweight = false;
        return e;
    }

    Taken take(Entity& entity, const Group& g, ReadContext&) override {
        auto& e = static_cast<PolylineEntity&>(entity);
        switch (g.code) {
            case 66:
                return Taken::Yes;  // vertices follow: always written
            case 70:
                return takeFlags(e, g);
            case 230:
                m_extrusionZ = g.real;
                return Taken::No;
            default:
                return Taken::No;
        }
    }

    bool finish(Entity& entity, ReadContext&) override {
        if (m_extrusionZ < 0)
            entity.flags |= Entity::kMirrored;  // the vertices follow and are mirrored then
        return true;
    }
    bool followersComing() const override { return true; }

private:
    double m_extrusionZ = 1.0;
};

// Subclass markers of a heavy polyline and its vertices.
const char* polylineMarker(const PolylineEntity& e) {
    // The bits are tested in order and the first match wins: flags of 80 (64 + 16) give a polyface
    // mesh. vertexMarker tests in the same order, so head and vertices agree.
    if (e.otherFlags & 64)
        return "AcDbPolyFaceMesh";
    if (e.otherFlags & 16)
        return "AcDbPolygonMesh";
    if (e.otherFlags & 8)
        return "AcDb3dPolyline";
    return "AcDb2dPolyline";
}

// Null is a meaningful answer: it marks a face record of a polyface mesh, for which the caller
// writes a different pair of markers.
const char* vertexMarker(const PolylineEntity& e, int vertexFlags) {
    if (e.otherFlags & 64)
        return (vertexFlags & 64) ? "AcDbPolyFaceMeshVertex" : nullptr;  // a face record
    if (e.otherFlags & 16)
        return "AcDbPolygonMeshVertex";
    if (e.otherFlags & 8)
        return "AcDb3dPolylineVertex";
    return "AcDb2dVertex";
}

bool hasCode(const RawGroups* residue, int code) {
    return residue && residue->find(code);
}

void writeLightweight(const PolylineEntity& e, WriteContext& c) {
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, "LWPOLYLINE", c);
    w.subclass("AcDbPolyline");
    w.integer(90, static_cast<int64_t>(e.vertices.size()));
    w.integer(70, (e.closed ? 1 : 0) | e.otherFlags);
    // A single 43 can stand for all widths only if every stored pair equals the constant one. One
    // differing pair makes each vertex carry its own 40 and 41; an empty list counts as constant.
    bool varying = false;
    for (size_t i = 0; i < e.widths.size(); ++i)
        varying = varying || e.widths[i].first != e.constantWidth ||
                  e.widths[i].second != e.constantWidth;
    if (!varying)
        w.real(43, e.constantWidth);
    for (size_t i = 0; i < e.vertices.size(); ++i) {
        const PolylineVertex& v = e.vertices[i];
        w.point(10, v.p, false);
        if (varying) {
            w.real(40, e.startWidth(i));
            w.real(41, e.endWidth(i));
        }
        if (v.bulge != 0.0)
            w.real(42, v.bulge);
    }
}

void writeHeavy(const PolylineEntity& e, WriteContext& c) {
    // Zero means that no owner handle is written in the vertices and the SEQEND below.
    const uint64_t handle = c.handles ? e.handle : 0;
    {
        // The braces end this writer's life before the first VERTEX writer opens on the same
        // output.
        RecordWriter w(c.out, e.residue.get(), c.markers());
        writeEntityHead(w, e, "POLYLINE", c);
        w.subclass(polylineMarker(e));
        w.integer(66, 1);
        if (!hasCode(e.residue.get(), 10)) {
            w.point(10, {0.0, 0.0}, true);
        }
        w.integer(70, (e.closed ? 1 : 0) | e.otherFlags);
    }
    const PolylineEntity::Records none;
    const PolylineEntity::Records& kept = e.records ? *e.records : none;
    // Kept records are matched to vertices by index alone. If vertices were added or removed since
    // reading, the counts differ and no record can be assigned, so all the vertices get new
    // handles and default flags.
    const bool records = kept.vertices.size() == e.vertices.size();
    const bool flags = kept.vertexFlags.size() == e.vertices.size();
    const int defaultFlags = (e.otherFlags & 8) ? 32 : (e.otherFlags & 16) ? 64 : 0;
    for (size_t i = 0; i < e.vertices.size(); ++i) {
        const SubRecord* record = records ? &kept.vertices[i] : nullptr;
        const RawGroups* residue = record ? record->residue.get() : nullptr;
        const int vertexFlags = flags ? kept.vertexFlags[i] : defaultFlags;
        PolylineVertex v = e.vertices[i];
        // Turns the stored point back into file coordinates, on a copy: an x of 5 in the file was
        // stored as -5 by addTo and is written as 5 again.
        if (e.flags & Entity::kMirrored) {
            v.p.x = -v.p.x;
            v.bulge = -v.bulge;
        }
        RecordWriter w(c.out, residue, c.markers());
        w.head("VERTEX", record && c.handles ? record->handle : c.newHandle());
        if (c.markers() && handle != 0)
            w.handle(330, handle);
        w.subclass("AcDbEntity");
        // A layer kept in the vertex's own groups wins; otherwise the vertex takes that of the
        // polyline.
        if (!hasCode(residue, 8))
            w.text(8, c.layerName(e.layer));
        const char* marker = vertexMarker(e, vertexFlags);
        if (marker) {
            w.subclass("AcDbVertex");
            w.subclass(marker);
        } else {
            w.subclass("AcDbFaceRecord");
        }
        w.point(10, v.p, true);
        if (!e.widths.empty()) {
            if (e.startWidth(i) != 0.0)
                w.real(40, e.startWidth(i));
            if (e.endWidth(i) != 0.0)
                w.real(41, e.endWidth(i));
        }
        if (v.bulge != 0.0)
            w.real(42, v.bulge);
        w.integer(70, vertexFlags);
    }
    RecordWriter w(c.out, kept.sequenceEnd.residue.get(), c.markers());
    w.head("SEQEND",
           c.handles && kept.sequenceEnd.handle ? kept.sequenceEnd.handle : c.newHandle());
    if (c.markers() && handle != 0)
        w.handle(330, handle);
    w.subclass("AcDbEntity");
    if (!hasCode(kept.sequenceEnd.residue.get(), 8))
        w.text(8, c.layerName(e.layer));
}

}  // namespace

std::unique_ptr<KindReader> makePolylineReader(std::string_view name) {
    if (name == "LWPOLYLINE")
        return std::make_unique<LwPolylineReader>();
    if (name == "POLYLINE")
        return std::make_unique<PolylineReader>();
    return nullptr;
}

void writePolyline(const PolylineEntity& e, WriteContext& c) {
    // R12 knows only the heavy form.
    if (e.lightweight && c.markers())
        writeLightweight(e, c);
    else
        writeHeavy(e, c);
}

// VERTEX: read into a point that carries its handle and kept groups, the rest kept here.
Taken VertexReader::take(Entity& entity, const Group& g, ReadContext& c) {
    auto& p = static_cast<PointEntity&>(entity);
    switch (g.code) {
        case 10:
        case 20:
        case 30:
            return takePoint(p.position, 10, g, c);
        case 40:
            return takeReal(m_startWidth, g, c);
        case 41:
            return takeReal(m_endWidth, g, c);
        case 42:
            return takeReal(m_bulge, g, c);
        case 70:
            m_flags = static_cast<int>(g.integer);
            return Taken::Yes;
        default:
            return Taken::No;
    }
}

std::unique_ptr<Entity> VertexReader::create(std::string_view) {
    // The same reader serves vertex after vertex, so values must be cleared here or a vertex
    // without a 42 would inherit the bulge of the one before.
    m_startWidth = m_endWidth = m_bulge = 0.0;
    m_flags = 0;
    return std::make_unique<PointEntity>();
}

// Must run after the polyline's finish, which sets the mirrored flag read here. It moves the kept
// groups out of the vertex, so the point should not be used for them afterwards.
void VertexReader::addTo(PolylineEntity& polyline, PointEntity& vertex) const {
    if (polyline.vertices.size() >= kMaxVertices)
        return;
    const bool mirrored = (polyline.flags & Entity::kMirrored) != 0;
    PolylineVertex v;
    v.p = {mirrored ? -vertex.position.x : vertex.position.x, vertex.position.y};
    v.bulge = mirrored ? -m_bulge : m_bulge;
    polyline.vertices.push_back(v);
    PolylineEntity::Records& records = polyline.records.ensure();
    // Both lists gain one entry for each vertex added, which is what lets writeHeavy pair them by
    // index.
    records.vertices.push_back({vertex.handle, std::move(vertex.residue)});
    records.vertexFlags.push_back(static_cast<uint8_t>(m_flags));
    if (m_startWidth != 0.0 || m_endWidth != 0.0 || !polyline.widths.empty())
        polyline.setWidths(polyline.vertices.size() - 1, m_startWidth, m_endWidth);
    // A vertex that cannot be drawn makes the whole polyline undrawable, since the point itself is
    // not kept.
    if (vertex.flags & Entity::kUndrawable)
        polyline.flags |= Entity::kUndrawable;
}

}  // namespace cad::dxf
