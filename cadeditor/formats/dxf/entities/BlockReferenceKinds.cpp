// The kinds that show a block: INSERT (with its ATTRIBs), DIMENSION and ARC_DIMENSION, and
// ACAD_TABLE.

#include <cmath>

#include "cadeditor/formats/dxf/entities/KindWriters.h"

namespace cad::dxf {

namespace {

const FieldTable<InsertEntity>& insertTable() {
    static const FieldTable<InsertEntity> table{
        point(10, 2, &InsertEntity::position),     real(41, 2, &InsertEntity::scaleX),
        real(42, 2, &InsertEntity::scaleY),        real(50, 2, &InsertEntity::rotation),
        integer(70, 2, &InsertEntity::columns),    integer(71, 2, &InsertEntity::rows),
        real(44, 2, &InsertEntity::columnSpacing), real(45, 2, &InsertEntity::rowSpacing)};
    return table;
}

class InsertReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view) override {
        m_follow = false;
        m_extrusionZ = 1.0;
        return std::make_unique<InsertEntity>();
    }
    Taken take(Entity& entity, const Group& g, ReadContext& c) override {
        auto& e = static_cast<InsertEntity&>(entity);
        switch (g.code) {
            case 2:
                e.block = c.block(g.text);
                return Taken::Yes;
            case 66:
                m_follow = g.integer == 1;
                return Taken::Yes;
            case 230:
                m_extrusionZ = g.real;
                return Taken::No;
            default:
                return insertTable().take(e, g, c);
        }
    }
    bool finish(Entity& entity, ReadContext&) override {
        auto& e = static_cast<InsertEntity&>(entity);
        if (e.scaleX == 0.0)
            e.scaleX = 1.0;
        if (e.scaleY == 0.0)
            e.scaleY = 1.0;
        e.columns = std::clamp(e.columns, 1, 1 << 20);
        e.rows = std::clamp(e.rows, 1, 1 << 20);
        if (m_extrusionZ < 0) {
            e.position.x = -e.position.x;
            e.rotation = 180.0 - e.rotation;
            e.scaleX = -e.scaleX;
            e.flags |= Entity::kMirrored;
        }
        return e.block >= 0;
    }
    bool followersComing() const override { return m_follow; }

private:
    bool m_follow = false;
    double m_extrusionZ = 1.0;
};

class DimensionReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view name) override {
        auto e = std::make_unique<DimensionEntity>();
        e->arcLength = name == "ARC_DIMENSION";
        return e;
    }
    Taken take(Entity& entity, const Group& g, ReadContext& c) override {
        auto& e = static_cast<DimensionEntity&>(entity);
        // The dimension's own subclass: its later ones reuse some codes.
        const bool head = c.subclass <= kOwnSubclass;
        switch (g.code) {
            case 2:
                e.block = c.block(g.text);
                return Taken::Yes;
            case 3:
                e.style = c.decode(g.text);
                return Taken::Yes;
            case 1:
                e.text = c.decode(g.text);
                return Taken::Yes;
            case 70:
                if (!head)
                    return Taken::No;
                e.dimType = static_cast<int>(g.integer) & 0x0F;
                e.flags = static_cast<int>(g.integer) & ~0x0F;
                return Taken::Yes;
            case 71:
                if (!head)
                    return Taken::No;
                e.attachment = static_cast<int>(g.integer);
                return Taken::Yes;
            case 10:
            case 20:
            case 30:
                return takePoint(e.definitionPoint, 10, g, c);
            case 11:
            case 21:
            case 31:
                return takePoint(e.textMidpoint, 11, g, c);
            case 13:
            case 23:
            case 33:
                return takePoint(e.point13, 13, g, c);
            case 14:
            case 24:
            case 34:
                return takePoint(e.point14, 14, g, c);
            case 15:
            case 25:
            case 35:
                return takePoint(e.point15, 15, g, c);
            case 16:
            case 26:
            case 36:
                if (e.arcLength)
                    return Taken::No;
                return takePoint(e.point16, 16, g, c);
            case 40:
                if (head || e.arcLength)
                    return Taken::No;
                return takeReal(e.leaderLength, g, c);
            case 50:
                if (head)
                    return Taken::No;
                return takeReal(e.angle, g, c);
            default:
                return Taken::No;
        }
    }
};

const char* dimensionSubclass(const DimensionEntity& e) {
    if (e.arcLength)
        return "AcDbArcDimension";
    switch (e.dimType) {
        case 0:
        case 1:
            return "AcDbAlignedDimension";
        case 2:
            return "AcDb2LineAngularDimension";
        case 3:
            return "AcDbDiametricDimension";
        case 4:
            return "AcDbRadialDimension";
        case 5:
            return "AcDb3PointAngularDimension";
        case 6:
            return "AcDbOrdinateDimension";
        default:
            return nullptr;
    }
}

// ACAD_TABLE: its block and place are read; the rest stays with the file's groups, from which
// the cells are read for drawing.
class TableReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view) override {
        return std::make_unique<TableEntity>();
    }
    Taken take(Entity& entity, const Group& g, ReadContext& c) override {
        auto& e = static_cast<TableEntity&>(entity);
        if (c.subclass > kOwnSubclass)
            return Taken::No;
        switch (g.code) {
            case 2:
                e.block = c.block(g.text);
                return Taken::Yes;
            case 10:
            case 20:
            case 30:
                return takePoint(e.position, 10, g, c);
            default:
                return Taken::No;
        }
    }
    bool finish(Entity& entity, ReadContext& c) override {
        readCells(static_cast<TableEntity&>(entity), c);
        return true;
    }

private:
    static void readCells(TableEntity& e, ReadContext& c) {
        if (!e.residue)
            return;
        const RawGroups& groups = *e.residue;
        bool inTable = false;
        for (size_t i = 0; i < groups.size(); ++i) {
            const RawGroup& g = groups[i];
            if (g.code == 100) {
                inTable = groups.text(g) == "AcDbTable";
                continue;
            }
            if (!inTable && g.subclass < 3)
                continue;
            switch (g.code) {
                case 11:
                    e.direction.x = g.real;
                    break;
                case 21:
                    e.direction.y = g.real;
                    break;
                case 91:
                    if (e.rows == 0)
                        e.rows = static_cast<int>(std::clamp<int64_t>(g.integer, 0, 10000));
                    break;
                case 92:
                    if (e.columns == 0)
                        e.columns = static_cast<int>(std::clamp<int64_t>(g.integer, 0, 10000));
                    break;
                case 141:
                    if (e.rowHeights.size() < 10000)
                        e.rowHeights.push_back(g.real);
                    break;
                case 142:
                    if (e.columnWidths.size() < 10000)
                        e.columnWidths.push_back(g.real);
                    break;
                case 171:
                    if (e.cells.size() < 1'000'000)
                        e.cells.emplace_back();
                    break;
                case 1:
                    if (!e.cells.empty())
                        e.cells.back().text = c.decode(groups.text(g));
                    break;
                case 140:
                    if (!e.cells.empty())
                        e.cells.back().textHeight = g.real;
                    break;
                case 170:
                    if (!e.cells.empty())
                        e.cells.back().alignment = static_cast<int>(g.integer);
                    break;
                default:
                    break;
            }
        }
        const double length = std::hypot(e.direction.x, e.direction.y);
        e.direction = length > 0 ? e.direction * (1.0 / length) : Point2{1.0, 0.0};
    }
};

}  // namespace

std::unique_ptr<KindReader> makeBlockReferenceReader(std::string_view name) {
    if (name == "INSERT")
        return std::make_unique<InsertReader>();
    if (name == "DIMENSION" || name == "ARC_DIMENSION")
        return std::make_unique<DimensionReader>();
    if (name == "ACAD_TABLE")
        return std::make_unique<TableReader>();
    return nullptr;
}

void writeInsert(const InsertEntity& e, WriteContext& c) {
    InsertEntity stored(e);
    if (e.flags & Entity::kMirrored) {
        stored.position.x = -stored.position.x;
        stored.rotation = 180.0 - stored.rotation;
        stored.scaleX = -stored.scaleX;
    }
    const bool array = e.columns > 1 || e.rows > 1;
    {
        RecordWriter w(c.out, e.residue.get(), c.markers());
        writeEntityHead(w, e, "INSERT", c);
        w.subclass(array ? "AcDbMInsertBlock" : "AcDbBlockReference");
        if (e.hasAttributes())
            w.integer(66, 1);
        w.text(2, c.blockName(e.block));
        w.point(10, stored.position, true);
        w.real(41, stored.scaleX);
        w.real(42, stored.scaleY);
        w.real(50, stored.rotation);
        if (array) {
            w.integer(70, e.columns);
            w.integer(71, e.rows);
            w.real(44, e.columnSpacing);
            w.real(45, e.rowSpacing);
        }
    }
    if (!e.hasAttributes())
        return;
    const uint64_t owner = c.owner;
    c.owner = c.handles ? e.handle : 0;
    for (const CopyPtr<TextEntity>& attribute : e.attributes->list)
        writeText(*attribute, c);
    const SubRecord& end = e.attributes->sequenceEnd;
    RecordWriter w(c.out, end.residue.get(), c.markers());
    w.head("SEQEND", c.handles && end.handle ? end.handle : c.newHandle());
    if (c.markers() && c.owner != 0)
        w.handle(330, c.owner);
    w.subclass("AcDbEntity");
    if (!end.residue || !end.residue->find(8))
        w.text(8, c.layerName(e.layer));
    c.owner = owner;
}

void writeDimension(const DimensionEntity& e, WriteContext& c) {
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, e.arcLength ? "ARC_DIMENSION" : "DIMENSION", c);
    w.subclass("AcDbDimension");
    if (e.block >= 0)
        w.text(2, c.blockName(e.block));
    w.point(10, e.definitionPoint, true);
    w.point(11, e.textMidpoint, true);
    w.integer(70, e.dimType | (e.flags & ~0x0F));
    w.integer(71, e.attachment);
    if (!e.text.isEmpty())
        w.text(1, e.text);
    w.text(3, e.style);
    const char* subclass = dimensionSubclass(e);
    if (!subclass)
        return;
    w.subclass(subclass);
    if (e.arcLength) {
        w.point(13, e.point13, true);
        w.point(14, e.point14, true);
        w.point(15, e.point15, true);
        return;
    }
    switch (e.dimType) {
        case 0:
        case 1:
            w.point(13, e.point13, true);
            w.point(14, e.point14, true);
            // Aligned too: readers that measure from 13, 14 and 50 then agree.
            if (e.dimType == 0 || e.angle != 0.0)
                w.real(50, e.angle);
            if (e.dimType == 0)
                w.subclass("AcDbRotatedDimension");
            return;
        case 2:
            w.point(13, e.point13, true);
            w.point(14, e.point14, true);
            w.point(15, e.point15, true);
            w.point(16, e.point16, true);
            return;
        case 3:
        case 4:
            w.point(15, e.point15, true);
            w.real(40, e.leaderLength);
            return;
        case 5:
            w.point(13, e.point13, true);
            w.point(14, e.point14, true);
            w.point(15, e.point15, true);
            return;
        case 6:
            w.point(13, e.point13, true);
            w.point(14, e.point14, true);
            return;
        default:
            return;
    }
}

void writeTable(const TableEntity& e, WriteContext& c) {
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, "ACAD_TABLE", c);
    w.subclass("AcDbBlockReference");
    if (e.block >= 0)
        w.text(2, c.blockName(e.block));
    w.point(10, e.position, true);
    w.subclass("AcDbTable");
}

}  // namespace cad::dxf
