// The kinds whose groups are plain fields: LINE, POINT, CIRCLE, ARC, ELLIPSE, SOLID, TRACE,
// 3DFACE, XLINE, RAY, TOLERANCE, VIEWPORT, and the kinds kept without drawing them.

#include <cmath>

#include "cadeditor/formats/dxf/entities/KindWriters.h"

namespace cad::dxf {

namespace {

const FieldTable<LineEntity>& lineTable() {
    static const FieldTable<LineEntity> table{point(10, 2, &LineEntity::start),
                                              point(11, 2, &LineEntity::end)};
    return table;
}

const FieldTable<PointEntity>& pointTable() {
    static const FieldTable<PointEntity> table{point(10, 2, &PointEntity::position)};
    return table;
}

const FieldTable<CircleEntity>& circleTable() {
    static const FieldTable<CircleEntity> table{point(10, 2, &CircleEntity::center),
                                                length(40, 2, &CircleEntity::radius)};
    return table;
}

const FieldTable<ArcEntity>& arcTable() {
    static const FieldTable<ArcEntity> table{
        point(10, 2, &ArcEntity::center), length(40, 2, &ArcEntity::radius),
        real(50, 3, &ArcEntity::startAngle), real(51, 3, &ArcEntity::endAngle)};
    return table;
}

const FieldTable<EllipseEntity>& ellipseTable() {
    static const FieldTable<EllipseEntity> table{
        point(10, 2, &EllipseEntity::center), point(11, 2, &EllipseEntity::majorAxis),
        real(40, 2, &EllipseEntity::ratio), real(41, 2, &EllipseEntity::startParam),
        real(42, 2, &EllipseEntity::endParam)};
    return table;
}

const FieldTable<XLineEntity>& xlineTable() {
    static const FieldTable<XLineEntity> table{point(10, 2, &XLineEntity::base),
                                               point(11, 2, &XLineEntity::direction)};
    return table;
}

const FieldTable<ToleranceEntity>& toleranceTable() {
    static const FieldTable<ToleranceEntity> table{
        text(3, 2, &ToleranceEntity::style), point(10, 2, &ToleranceEntity::position),
        text(1, 2, &ToleranceEntity::text), point(11, 2, &ToleranceEntity::direction)};
    return table;
}

const FieldTable<ViewportEntity>& viewportTable() {
    static const FieldTable<ViewportEntity> table{
        point(10, 2, &ViewportEntity::center),     length(40, 2, &ViewportEntity::width),
        length(41, 2, &ViewportEntity::height),    integer(68, 2, &ViewportEntity::status),
        integer(69, 2, &ViewportEntity::number),   point2d(12, 2, &ViewportEntity::viewCenter),
        length(45, 2, &ViewportEntity::viewHeight)};
    return table;
}

// The corners of SOLID, TRACE and 3DFACE: 10 to 13, y at 20 to 23, z at 30 to 33.
Taken takeCorner(Point2 (&corners)[4], const Group& g, ReadContext& c) {
    const int corner = g.code % 10;
    if (g.code < 10 || g.code > 33 || corner > 3)
        return Taken::No;
    return takePoint(corners[corner], 10 + corner, g, c);
}

void writeCorners(RecordWriter& w, const Point2 (&corners)[4]) {
    for (int i = 0; i < 4; ++i)
        w.point(10 + i, corners[i], true);
}

// The extrusion stays with the file's groups; an entity in a plane seen from below (0, 0, -1)
// is held mirrored in x, in world coordinates, and mirrored back on writing.
class Extrusion {
public:
    void reset() { m_z = 1.0; }
    void take(const Group& g) {
        if (g.code == 230)
            m_z = g.real;
    }
    bool mirrored() const { return m_z < 0; }

private:
    double m_z = 1.0;
};

template <typename E>
class MirroringReader : public KindReader {
public:
    using Mirror = void (*)(E&);
    MirroringReader(const FieldTable<E>& table, Mirror mirror) : m_table(table), m_mirror(mirror) {}
    std::unique_ptr<Entity> create(std::string_view) override {
        m_extrusion.reset();
        return std::make_unique<E>();
    }
    Taken take(Entity& e, const Group& g, ReadContext& c) override {
        m_extrusion.take(g);
        return m_table.take(static_cast<E&>(e), g, c);
    }
    bool finish(Entity& e, ReadContext&) override {
        if (m_extrusion.mirrored()) {
            m_mirror(static_cast<E&>(e));
            e.flags |= Entity::kMirrored;
        }
        return true;
    }

private:
    const FieldTable<E>& m_table;
    Mirror m_mirror;
    Extrusion m_extrusion;
};

void mirrorCircle(CircleEntity& e) {
    e.center.x = -e.center.x;
}

void mirrorArc(ArcEntity& e) {
    e.center.x = -e.center.x;
    const double start = e.startAngle;
    e.startAngle = 180.0 - e.endAngle;
    e.endAngle = 180.0 - start;
}

class CornerReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view name) override {
        m_extrusion.reset();
        if (name == "3DFACE")
            return std::make_unique<FaceEntity>();
        auto e = std::make_unique<SolidEntity>();
        e->trace = name == "TRACE";
        return e;
    }
    Taken take(Entity& entity, const Group& g, ReadContext& c) override {
        if (auto* face = entityCast<FaceEntity>(&entity)) {
            if (g.code == 70) {
                face->invisibleEdges = static_cast<int>(g.integer);
                return Taken::Yes;
            }
            return takeCorner(face->corners, g, c);
        }
        m_extrusion.take(g);
        return takeCorner(static_cast<SolidEntity&>(entity).corners, g, c);
    }
    bool finish(Entity& entity, ReadContext&) override {
        if (auto* solid = entityCast<SolidEntity>(&entity); solid && m_extrusion.mirrored()) {
            for (Point2& p : solid->corners)
                p.x = -p.x;
            solid->flags |= Entity::kMirrored;
        }
        return true;
    }

private:
    Extrusion m_extrusion;
};

class XLineReader : public TableKindReader<XLineEntity> {
public:
    XLineReader() : TableKindReader(xlineTable()) {}
    std::unique_ptr<Entity> create(std::string_view name) override {
        auto e = std::make_unique<XLineEntity>();
        e->ray = name == "RAY";
        return e;
    }
    bool finish(Entity& entity, ReadContext&) override {
        auto& e = static_cast<XLineEntity&>(entity);
        const double length = std::hypot(e.direction.x, e.direction.y);
        if (!(length > 0))
            e.flags |= Entity::kUndrawable;  // seen end-on, or no direction at all
        return true;
    }
};

class OtherReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view name) override {
        auto e = std::make_unique<OtherEntity>();
        e->typeName = std::string(name);
        return e;
    }
    Taken take(Entity&, const Group&, ReadContext&) override { return Taken::No; }
    bool keepsSubclasses() const override { return true; }
};

}  // namespace

std::unique_ptr<KindReader> makeOtherReader() {
    return std::make_unique<OtherReader>();
}

std::unique_ptr<KindReader> makeBasicReader(std::string_view name) {
    if (name == "LINE" || name == "3DLINE")
        return std::make_unique<TableKindReader<LineEntity>>(lineTable());
    if (name == "POINT")
        return std::make_unique<TableKindReader<PointEntity>>(pointTable());
    if (name == "CIRCLE")
        return std::make_unique<MirroringReader<CircleEntity>>(circleTable(), mirrorCircle);
    if (name == "ARC")
        return std::make_unique<MirroringReader<ArcEntity>>(arcTable(), mirrorArc);
    if (name == "ELLIPSE")
        return std::make_unique<TableKindReader<EllipseEntity>>(ellipseTable());
    if (name == "SOLID" || name == "TRACE" || name == "3DFACE")
        return std::make_unique<CornerReader>();
    if (name == "XLINE" || name == "RAY")
        return std::make_unique<XLineReader>();
    if (name == "TOLERANCE")
        return std::make_unique<TableKindReader<ToleranceEntity>>(toleranceTable());
    if (name == "VIEWPORT")
        return std::make_unique<TableKindReader<ViewportEntity>>(viewportTable());
    return nullptr;
}

namespace {

template <typename E>
void writeTabled(const E& e, const char* type, std::initializer_list<const char*> subclasses,
                 const FieldTable<E>& table, WriteContext& c) {
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, type, c);
    int subclass = kOwnSubclass;
    for (const char* marker : subclasses) {
        w.subclass(marker);
        table.write(e, w, subclass++);
    }
    if (subclasses.size() == 0)
        table.write(e, w, kOwnSubclass);
}

// The entity as the file held it, for one in a mirrored object coordinate system.
template <typename E, typename Mirror>
E asStored(const E& e, Mirror mirror) {
    E stored(e);
    if (e.flags & Entity::kMirrored)
        mirror(stored);
    return stored;
}

}  // namespace

void writeLine(const LineEntity& e, WriteContext& c) {
    writeTabled(e, "LINE", {"AcDbLine"}, lineTable(), c);
}

void writePoint(const PointEntity& e, WriteContext& c) {
    writeTabled(e, "POINT", {"AcDbPoint"}, pointTable(), c);
}

void writeCircle(const CircleEntity& e, WriteContext& c) {
    writeTabled(asStored(e, mirrorCircle), "CIRCLE", {"AcDbCircle"}, circleTable(), c);
}

void writeArc(const ArcEntity& e, WriteContext& c) {
    writeTabled(asStored(e, mirrorArc), "ARC", {"AcDbCircle", "AcDbArc"}, arcTable(), c);
}

void writeEllipse(const EllipseEntity& e, WriteContext& c) {
    writeTabled(e, "ELLIPSE", {"AcDbEllipse"}, ellipseTable(), c);
}

void writeSolid(const SolidEntity& e, WriteContext& c) {
    SolidEntity stored(e);
    if (e.flags & Entity::kMirrored)
        for (Point2& p : stored.corners)
            p.x = -p.x;
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, e.trace ? "TRACE" : "SOLID", c);
    w.subclass("AcDbTrace");
    writeCorners(w, stored.corners);
}

void writeFace(const FaceEntity& e, WriteContext& c) {
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, "3DFACE", c);
    w.subclass("AcDbFace");
    writeCorners(w, e.corners);
    if (e.invisibleEdges != 0)
        w.integer(70, e.invisibleEdges);
}

void writeXLine(const XLineEntity& e, WriteContext& c) {
    writeTabled(e, e.ray ? "RAY" : "XLINE", {e.ray ? "AcDbRay" : "AcDbXline"}, xlineTable(), c);
}

void writeTolerance(const ToleranceEntity& e, WriteContext& c) {
    writeTabled(e, "TOLERANCE", {"AcDbFcf"}, toleranceTable(), c);
}

void writeViewport(const ViewportEntity& e, WriteContext& c) {
    writeTabled(e, "VIEWPORT", {"AcDbViewport"}, viewportTable(), c);
}

void writeOther(const OtherEntity& e, WriteContext& c) {
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, e.typeName, c);
}

}  // namespace cad::dxf
