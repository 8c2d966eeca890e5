#pragma once

// The entity kinds of DXF: one reader per kind name, taking a record's groups one at a time
// (take) and completing the entity (finish); and the writer of each kind of the document.

#include <memory>
#include <string_view>
#include <unordered_map>

#include "cadeditor/document/Document.h"
#include "cadeditor/formats/dxf/FieldTable.h"
#include "cadeditor/formats/dxf/GroupWriter.h"
#include "cadeditor/formats/dxf/ReadContext.h"
#include "cadeditor/formats/dxf/RecordReader.h"

namespace cad::dxf {

// Subclass numbers as the records count them: the handle and owner before any marker, then
// AcDbEntity, then the kind's own (AcDbLine, ...).
constexpr int kEntitySubclass = 1;
constexpr int kOwnSubclass = 2;

class KindReader {
public:
    virtual ~KindReader() = default;
    // A new entity for a record of this kind name.
    virtual std::unique_ptr<Entity> create(std::string_view name) = 0;
    // The kind's own groups (after the common ones); Taken::No leaves the group to be kept.
    virtual Taken take(Entity& entity, const Group& g, ReadContext& c) = 0;
    // After the record's last group; false drops the entity.
    virtual bool finish(Entity&, ReadContext&) { return true; }
    // Whether the common properties (layer, colour, ...) are the kind's own: VERTEX and SEQEND
    // keep theirs with the rest, as they take their polyline's.
    virtual bool readsCommon() const { return true; }
    // Whether its subclasses beyond AcDbEntity are kept as read, markers and all (kinds whose
    // writer does not know them).
    virtual bool keepsSubclasses() const { return false; }
    // Whether records that belong to it follow the entity just read (VERTEX, ATTRIB).
    virtual bool followersComing() const { return false; }
};

// The reader for a kind name; null for kinds the document keeps as OtherEntity.
std::unique_ptr<KindReader> makeKindReader(std::string_view name);
std::unique_ptr<KindReader> makeOtherReader();
std::unique_ptr<KindReader> makeVertexReader();       // VERTEX into the polyline being read
std::unique_ptr<KindReader> makeSequenceEndReader();  // SEQEND into a SubRecord

// Reads one entity record: the common groups, the kind's, and the kept rest.
class EntityRecordReader {
public:
    void begin(KindReader& kind, Entity& entity, ReadContext& c);
    void take(const Group& g);
    bool finish();
    bool paperSpace() const { return m_paper; }

private:
    bool takeCommon(const Group& g);

    KindReader* m_kind = nullptr;
    Entity* m_entity = nullptr;
    ReadContext* m_c = nullptr;
    RecordReader m_record;
    bool m_paper = false;
    bool m_ownerSeen = false;
};

// What writing an entity needs from the drawing around it.
struct WriteContext {
    GroupWriter& out;
    const Document& doc;
    int version;                     // 1009 for R12, 1015 and up otherwise
    uint64_t owner = 0;              // the block record of the container
    bool paper = false;              // in the active paper layout
    bool handles = true;             // R12 drawings may have none
    uint64_t* nextHandle = nullptr;  // for records the output needs that the document lacks

    uint64_t newHandle() const { return handles && nextHandle ? (*nextHandle)++ : 0; }

    // The names of the document's tables as the output writes them.
    std::vector<std::string> layerNames, linetypeNames, blockNames;
    std::string byLayer = "ByLayer", byBlock = "ByBlock";  // as the line type table spells them

    bool markers() const { return version > 1009; }
    const std::string& layerName(int layer) const;
    std::string_view linetypeName(int linetype) const;  // "BYLAYER" for -1, "BYBLOCK" for -2
    std::string_view blockName(int block) const;
};

// The head of an entity record: type, handle, owner, AcDbEntity and the common properties.
void writeEntityHead(RecordWriter& w, const Entity& e, std::string_view type, WriteContext& c);
// Writes the entity and the records that belong to it (VERTEX, ATTRIB, SEQEND).
void writeEntity(const Entity& e, WriteContext& c);

}  // namespace cad::dxf
