#include "cadeditor/formats/dxf/EntityKinds.h"

#include <cmath>

#include "cadeditor/formats/dxf/entities/KindWriters.h"
#include "cadeditor/formats/dxf/entities/SubRecordReaders.h"

namespace cad::dxf {

void EntityRecordReader::begin(KindReader& kind, Entity& entity, ReadContext& c) {
    m_kind = &kind;
    m_entity = &entity;
    m_c = &c;
    m_record.begin(entity.residue.get());
    m_paper = false;
    m_ownerSeen = false;
}

bool EntityRecordReader::takeCommon(const Group& g) {
    Entity& e = *m_entity;
    switch (g.code) {
        case 8:
            e.layer = m_c->layer(g.text);
            return true;
        case 6:
            e.linetype = m_c->linetype(g.text);
            return true;
        case 62:
            if (g.integer < 0 || g.integer > 256)
                return false;
            e.color.index = static_cast<int16_t>(g.integer);
            return true;
        case 420:
            e.color.hasTrueColor = true;
            e.color.rgb = static_cast<uint32_t>(g.integer) & 0xFFFFFFu;
            return true;
        case 370:
            if (g.integer < -3 || g.integer > 211)
                return false;
            e.lineweight = static_cast<int16_t>(g.integer);
            return true;
        case 67:
            m_paper = g.integer == 1;
            return true;
        case 60:
            if (g.integer == 1)
                e.flags |= Entity::kInvisible;
            else
                e.flags &= ~Entity::kInvisible;
            return true;
        default:
            return false;
    }
}

void EntityRecordReader::take(const Group& g) {
    auto keep = [&] {
        if (valueTypeOf(g.code) == ValueType::Real && !std::isfinite(g.real)) {
            m_c->noteOutOfRange(g.code);  // beyond a double: nothing to keep
            return;
        }
        m_record.keep(g, [&]() -> RawGroups& { return m_entity->residue.ensure(); });
    };
    if (m_record.mustKeep(g)) {
        keep();
        return;
    }
    if (g.code == 100) {
        if (m_kind->keepsSubclasses() && m_record.subclass() >= kEntitySubclass) {
            m_record.keepTheRest();
            keep();
            return;
        }
        m_record.subclassMarker();
        m_record.interpreted(100);
        return;
    }
    if (g.code == 5 && m_entity->handle == 0) {
        m_entity->handle = m_c->handle(g.text);
        m_record.interpreted(5);
        return;
    }
    if (g.code == 330 && !m_ownerSeen && m_record.subclass() == 0) {
        // The owner follows from where the entity is; it is written from there.
        m_ownerSeen = true;
        m_c->handle(g.text);
        m_record.interpreted(330);
        return;
    }
    if (m_kind->readsCommon() && m_record.subclass() <= kEntitySubclass && takeCommon(g)) {
        m_record.interpreted(g.code);
        return;
    }
    m_c->subclass = m_record.subclass();
    switch (m_kind->take(*m_entity, g, *m_c)) {
        case Taken::Yes:
        case Taken::Default:
            m_record.interpreted(g.code);
            return;
        case Taken::Undrawable:
            m_entity->flags |= Entity::kUndrawable;
            m_record.interpreted(g.code);
            return;
        case Taken::Dropped:
            return;
        case Taken::No:
            keep();
            return;
    }
}

bool EntityRecordReader::finish() {
    const bool kept = m_kind->finish(*m_entity, *m_c);
    if (kept && (m_entity->flags & Entity::kUndrawable))
        m_c->noteUndrawable(entityTypeName(m_entity->type()));
    return kept;
}

std::unique_ptr<KindReader> makeKindReader(std::string_view name) {
    using Make = std::unique_ptr<KindReader> (*)(std::string_view);
    static const Make makers[] = {
        makeBasicReader,
        makeTextReader,
        makePolylineReader,
        [](std::string_view n) { return n == "SPLINE" ? makeSplineReader() : nullptr; },
        [](std::string_view n) { return n == "HATCH" ? makeHatchReader() : nullptr; },
        makeBlockReferenceReader,
        makeRasterReader,
        makeAnnotationReader,
    };
    for (Make make : makers)
        if (auto reader = make(name))
            return reader;
    return nullptr;
}

std::unique_ptr<KindReader> makeVertexReader() {
    return std::make_unique<VertexReader>();
}

std::unique_ptr<KindReader> makeSequenceEndReader() {
    return std::make_unique<SequenceEndReader>();
}

const std::string& WriteContext::layerName(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layerNames.size()) ? layerNames[layer]
                                                                     : layerNames.front();
}

std::string_view WriteContext::linetypeName(int linetype) const {
    if (linetype >= 0 && linetype < static_cast<int>(linetypeNames.size()))
        return linetypeNames[linetype];
    return linetype == Entity::kLinetypeByBlock ? byBlock : byLayer;
}

std::string_view WriteContext::blockName(int block) const {
    return block >= 0 && block < static_cast<int>(blockNames.size())
               ? std::string_view(blockNames[block])
               : std::string_view();
}

void writeEntityHead(RecordWriter& w, const Entity& e, std::string_view type, WriteContext& c) {
    w.head(type, c.handles ? e.handle : 0);
    if (c.markers() && c.owner != 0)
        w.handle(330, c.owner);
    w.subclass("AcDbEntity");
    if (c.paper)
        w.integer(67, 1);
    w.text(8, c.layerName(e.layer));
    if (e.linetype != Entity::kLinetypeByLayer)
        w.text(6, c.linetypeName(e.linetype));
    if (e.color.hasTrueColor) {
        w.integer(62,
                  e.color.index != EntityColor::kByLayer && e.color.index != EntityColor::kByBlock
                      ? e.color.index
                      : nearestAci(e.color.rgb));
        if (c.version >= 1018)
            w.integer(420, e.color.rgb);
    } else if (!e.color.isByLayer()) {
        w.integer(62, e.color.index);
    }
    if (e.lineweight != Entity::kLineweightByLayer && c.version >= 1015)
        w.integer(370, e.lineweight);
    if (e.flags & Entity::kInvisible)
        w.integer(60, 1);
}

void writeEntity(const Entity& entity, WriteContext& c) {
    switch (entity.type()) {
        case EntityType::Line:
            writeLine(static_cast<const LineEntity&>(entity), c);
            return;
        case EntityType::Point:
            writePoint(static_cast<const PointEntity&>(entity), c);
            return;
        case EntityType::Circle:
            writeCircle(static_cast<const CircleEntity&>(entity), c);
            return;
        case EntityType::Arc:
            writeArc(static_cast<const ArcEntity&>(entity), c);
            return;
        case EntityType::Ellipse:
            writeEllipse(static_cast<const EllipseEntity&>(entity), c);
            return;
        case EntityType::Polyline:
            writePolyline(static_cast<const PolylineEntity&>(entity), c);
            return;
        case EntityType::Spline:
            writeSpline(static_cast<const SplineEntity&>(entity), c);
            return;
        case EntityType::Text:
            writeText(static_cast<const TextEntity&>(entity), c);
            return;
        case EntityType::MText:
            writeMText(static_cast<const MTextEntity&>(entity), c);
            return;
        case EntityType::Hatch:
            writeHatch(static_cast<const HatchEntity&>(entity), c);
            return;
        case EntityType::Solid:
            writeSolid(static_cast<const SolidEntity&>(entity), c);
            return;
        case EntityType::Insert:
            writeInsert(static_cast<const InsertEntity&>(entity), c);
            return;
        case EntityType::Dimension:
            writeDimension(static_cast<const DimensionEntity&>(entity), c);
            return;
        case EntityType::Image:
            writeImage(static_cast<const ImageEntity&>(entity), c);
            return;
        case EntityType::Viewport:
            writeViewport(static_cast<const ViewportEntity&>(entity), c);
            return;
        case EntityType::Face:
            writeFace(static_cast<const FaceEntity&>(entity), c);
            return;
        case EntityType::XLine:
            writeXLine(static_cast<const XLineEntity&>(entity), c);
            return;
        case EntityType::Leader:
            writeLeader(static_cast<const LeaderEntity&>(entity), c);
            return;
        case EntityType::MultiLeader:
            writeMultiLeader(static_cast<const MultiLeaderEntity&>(entity), c);
            return;
        case EntityType::MLine:
            writeMLine(static_cast<const MLineEntity&>(entity), c);
            return;
        case EntityType::Wipeout:
            writeWipeout(static_cast<const WipeoutEntity&>(entity), c);
            return;
        case EntityType::Table:
            writeTable(static_cast<const TableEntity&>(entity), c);
            return;
        case EntityType::Tolerance:
            writeTolerance(static_cast<const ToleranceEntity&>(entity), c);
            return;
        case EntityType::Other:
            writeOther(static_cast<const OtherEntity&>(entity), c);
            return;
    }
}

}  // namespace cad::dxf
