/*
 * Builds a Document from a stream of groups, whichever source delivers them. run walks the
 * sections and hands each to a method that reads until a record it does not own; m_g holds that
 * unconsumed group for whoever goes on. Header, tables, blocks and entities fill the document,
 * while classes, objects and unknown sections are kept as raw records in m_c.records. Model space
 * entities gather in m_model and enter the document in finishDrawing, which runs only once the
 * source proved undamaged, the end mark was seen and the block nesting was accepted.
 */
#include "cadeditor/formats/dxf/DrawingReader.h"

#include <cmath>
#include <unordered_map>

#include "cadeditor/formats/dxf/EntityKinds.h"
#include "cadeditor/formats/dxf/ObjectRecords.h"
#include "cadeditor/formats/dxf/ReadContext.h"
#include "cadeditor/formats/dxf/RecordReader.h"
#include "cadeditor/formats/dxf/TableEntries.h"
#include "cadeditor/formats/dxf/entities/SubRecordReaders.h"

namespace cad::dxf {

namespace {

// Together with std::equal_to<> this lets m_kinds be searched by string_view without building a
// string. The standard guarantees equal hashes for a string and a view of the same characters.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// One object serves one run: m_atEnd and m_sawEof are set but not cleared again. Document, source
// and options are held by reference and must outlive it.
class Reader {
public:
    Reader(Document& doc, GroupSource& source, const DrawingReader::Options& options)
        : m_doc(doc), m_source(source), m_c(doc, source), m_options(options) {}

    bool run(QString* error);
    QStringList notes() const { return m_c.notes(); }

private:
    // One group of look-ahead: the code 0 that ends a record starts the next.
    bool next() {
        do {
            // After a failure m_g may hold the previous group or a half-filled one, so callers go
            // by the result or by m_atEnd, not by m_g.
            if (!m_source.next(m_g)) {
                m_atEnd = true;
                return false;
            }
        } while (m_g.code == 999);  // comments are no part of the drawing
        return true;
    }
    // False at the end of the input too, so a loop waiting for a record must also test m_atEnd or
    // it would never stop.
    bool atRecord(std::string_view type) const {
        return !m_atEnd && m_g.code == 0 && m_g.text == type;
    }
    void readHeader();
    void readClasses();
    void readTables();
    void readTable(RawTable& table);
    void readBlocks();
    void readEntities(int block);  // -1 for the ENTITIES section
    void readObjects();
    void readOther(std::string_view name);
    RawRecord readRaw();
    template <typename Entry, typename Take, typename Put>
    void readEntry(Take take, Put put);
    void finishHeader();
    void finishDrawing();

    // The container is decided when the entity is read but needed only when its followers are
    // through, so the two wait together.
    struct Pending {
        std::unique_ptr<Entity> entity;
        int container = -1;  // block index, or -1 for the model space
    };
    void readEntity(int block);
    void place(std::unique_ptr<Entity> entity, int container);
    void finishPending();
    KindReader& kindReader(std::string_view name);

    Document& m_doc;
    GroupSource& m_source;
    ReadContext m_c;
    const DrawingReader::Options& m_options;
    Group m_g;
    bool m_atEnd = false;
    bool m_sawEof = false;
    EntityList m_model;
    // Index of the block that takes paper space entities; -1 until the first such entity is met.
    int m_paperBlock = -1;
    EntityRecordReader m_entity;
    std::unordered_map<std::string, std::unique_ptr<KindReader>, NameHash, std::equal_to<>> m_kinds;
    // The views point at keys of m_kinds, the pointers at readers owned by m_kinds or m_other. An
    // unordered_map does not move its elements when it grows, and none are erased, so both stay
    // valid.
    std::vector<std::pair<std::string_view, KindReader*>> m_recentKinds;
    std::unique_ptr<KindReader> m_other = makeOtherReader();
    VertexReader m_vertex;
    SequenceEndReader m_sequenceEnd;
    Pending m_pending;  // a POLYLINE or INSERT whose VERTEX or ATTRIB records follow
};

// error must not be null here; read passes a string of its own.
bool Reader::run(QString* error) {
    next();
    while (!m_atEnd) {
        if (m_g.code != 0) {  // stray groups between sections: skipped
            next();
            continue;
        }
        if (m_g.text == "EOF") {
            m_sawEof = true;
            break;
        }
        if (m_g.text != "SECTION") {
            next();
            continue;
        }
        // A section without a name is not consumed further: the loop looks at the same group
        // again, so an ENDSEC, SECTION or EOF in that place is still seen.
        if (!next() || m_g.code != 2)
            continue;
        // Copied, because next() replaces the group before the name is compared.
        const std::string name(m_g.text);
        next();
        if (name == "HEADER")
            readHeader();
        else if (name == "CLASSES")
            readClasses();
        else if (name == "TABLES")
            readTables();
        else if (name == "BLOCKS")
            readBlocks();
        else if (name == "ENTITIES")
            readEntities(-1);
        else if (name == "OBJECTS")
            readObjects();
        else
            readOther(name);
        // A section reader may have stopped at some other record; the loop then skips ahead to the
        // next SECTION or EOF.
        if (atRecord("ENDSEC"))
            next();
    }
    // Tested before the end mark: a source that failed never delivers EOF either, and its own
    // message names the place of the damage.
    if (!m_source.error().isEmpty()) {
        *error = m_source.error();
        return false;
    }
    // A file cut exactly between two groups gives no source error; the missing end mark is the
    // only sign of it.
    if (!m_sawEof) {
        *error = QStringLiteral(
                     "%1에서 파일이 끝나지만 끝 표시(EOF)가 없습니다: 잘렸거나 손상된 파일입니다")
                     .arg(m_source.endWhere());
        return false;
    }
    finishPending();
    bool cyclic = false;
    // Measured after all sections, since a block may insert one that is defined later in the file.
    // Too deep a nesting refuses the drawing, a cycle only adds a note.
    const int nesting = m_doc.blockNesting(&cyclic);
    if (nesting > DrawingReader::kMaxNesting) {
        *error =
            QStringLiteral("블록이 %1단계까지 겹쳐 있습니다: %2단계를 넘는 도면은 열 수 없습니다")
                .arg(nesting)
                .arg(DrawingReader::kMaxNesting);
        return false;
    }
    if (cyclic)
        m_c.note(QStringLiteral("자기 자신을 삽입하는 블록이 있어 그 삽입은 그리지 않습니다"));
    finishDrawing();
    return true;
}

// Each group 9 starts a variable and the groups up to the next 9 are its values. Groups before the
// first 9 belong to none and are dropped.
void Reader::readHeader() {
    FileRecords& records = m_c.records;
    HeaderVariable* variable = nullptr;
    while (!m_atEnd && m_g.code != 0) {
        if (m_g.code == 9) {
            // Points at the newest element only and is replaced with each new variable, so it does
            // not matter if the container moves the older ones.
            variable = &records.header.emplace_back();
            variable->name = std::string(m_g.text);
        } else if (variable) {
            if (valueTypeOf(m_g.code) == ValueType::Real && !std::isfinite(m_g.real))
                m_c.noteOutOfRange(m_g.code);
            else
                keepGroup(variable->groups, m_g);
        }
        next();
    }
    finishHeader();
}

// Takes settings from the kept variables once the section is complete, so their order in the file
// does not matter. Only the first group of a variable is looked at; the missing, the empty and
// those of the wrong kind give the fallback.
void Reader::finishHeader() {
    const FileRecords& records = m_c.records;
    auto text = [&](std::string_view name) -> std::string_view {
        const HeaderVariable* v = records.headerVariable(name);
        if (!v || v->groups.empty())
            return {};
        return v->groups.text(v->groups[0]);
    };
    auto number = [&](std::string_view name, double fallback) {
        const HeaderVariable* v = records.headerVariable(name);
        if (!v || v->groups.empty())
            return fallback;
        // Integers and reals are both accepted: a $PLINEGEN stored as integer 1 gives 1.0, which
        // is then compared with 0.
        const RawGroup& g = v->groups[0];
        return g.kind == RawGroup::Real      ? g.real
               : g.kind == RawGroup::Integer ? static_cast<double>(g.integer)
                                             : fallback;
    };
    if (auto version = text("$ACADVER"); !version.empty())
        m_c.setVersion(version);
    if (auto page = text("$DWGCODEPAGE"); !page.empty())
        m_c.setCodePage(page);
    m_doc.insUnits = static_cast<int>(number("$INSUNITS", 0));
    const double ltscale = number("$LTSCALE", 1.0);
    // Zero and negative scales give 1.0; infinite ones were already left out by readHeader.
    m_doc.linetypeScale = ltscale > 0 ? ltscale : 1.0;
    Document::LineSettings& lines = m_doc.lines;
    const double entityScale = number("$CELTSCALE", 1.0);
    lines.newEntityScale = entityScale > 0 && std::isfinite(entityScale) ? entityScale : 1.0;
    lines.paperScaling = number("$PSLTSCALE", 1.0) != 0;
    lines.newPolylinesContinuous = number("$PLINEGEN", 0.0) != 0;
    lines.showLineweights = number("$LWDISPLAY", 0.0) != 0;
    const double weight = number("$LWDEFAULT", 25.0);
    // Outside 0 to 211 the default of 25 holds, so -3 gives 25 and 50 stays 50.
    lines.defaultLineweight = weight >= 0 && weight <= 211 ? static_cast<int>(weight) : 25;
    // The result is not needed; the call is made to let the context see the seed.
    if (auto seed = text("$HANDSEED"); !seed.empty())
        m_c.handle(seed);
}

// Keeps a record without interpreting it. Expects m_g at the record's code 0 group and leaves it
// at the next code 0 or at the end, so a loop calling it always moves on.
RawRecord Reader::readRaw() {
    RawRecord record;
    keepGroup(record.groups, m_g);  // 0 <type>
    while (next() && m_g.code != 0) {
        // The first non-zero handle under 5 or 105 becomes the record's own; other handle values
        // are still passed to the context.
        if ((m_g.code == 5 || m_g.code == 105) && record.handle == 0)
            record.handle = m_c.handle(m_g.text);
        else if (valueTypeOf(m_g.code) == ValueType::Handle)
            m_c.handle(m_g.text);
        if (valueTypeOf(m_g.code) == ValueType::Real && !std::isfinite(m_g.real)) {
            m_c.noteOutOfRange(m_g.code);
            // Only the group with the infinite or undefined number is left out; the rest of the
            // record is kept.
            continue;
        }
        keepGroup(record.groups, m_g);
    }
    return record;
}

void Reader::readClasses() {
    // Set even when the section is empty, so that an empty section differs from an absent one.
    m_c.records.hasClasses = true;
    while (!m_atEnd && !atRecord("ENDSEC")) {
        if (m_g.code == 0)
            m_c.records.classes.push_back(readRaw());
        else
            next();
    }
}

void Reader::readTables() {
    while (!m_atEnd && !atRecord("ENDSEC")) {
        if (!atRecord("TABLE")) {
            next();
            continue;
        }
        RawTable table;
        table.head = readRaw();
        // The name in group 2 decides in readTable how the entries are read. Without it the name
        // stays empty and every entry is kept raw.
        if (const RawGroup* name = table.head.groups.find(2))
            table.name = std::string(table.head.groups.text(*name));
        readTable(table);
        m_c.records.tables.push_back(std::move(table));
        if (atRecord("ENDTAB"))
            next();
    }
}

// Reads one table entry: each group after the code 0 is offered to take through the EntryReader,
// which is given the entry's residue and handle first. The entry is moved to put only when the
// next record begins.
template <typename Entry, typename Take, typename Put>
void Reader::readEntry(Take take, Put put) {
    Entry entry;
    EntryReader reader;
    reader.begin(entry.residue, entry.handle);
    while (next() && m_g.code != 0)
        reader.take(m_g, m_c, [&](const Group& g) { return take(entry, g, m_c); });
    put(std::move(entry), m_c);
}

void Reader::readTable(RawTable& table) {
    const std::string_view name = table.name;
    // Entries of these four tables are turned into document data. Those of other tables, and any
    // whose type differs from the table's name, go to table.entries as raw records.
    table.interpreted =
        name == "LAYER" || name == "LTYPE" || name == "STYLE" || name == "BLOCK_RECORD";
    while (!m_atEnd && m_g.code == 0 && m_g.text != "ENDTAB" && m_g.text != "ENDSEC") {
        const std::string_view type = m_g.text;
        if (name == "LAYER" && type == "LAYER") {
            readEntry<Layer>(takeLayer, putLayer);
        } else if (name == "LTYPE" && type == "LTYPE") {
            readEntry<Linetype>(takeLinetype, putLinetype);
        } else if (name == "STYLE" && type == "STYLE") {
            // Shape files have no name and stay as they are.
            TextStyle style;
            EntryReader reader;
            reader.begin(style.residue, style.handle);
            // The name may come anywhere in the entry, so a raw copy is collected beside the style
            // and the end decides which of the two is used.
            RawRecord raw;
            keepGroup(raw.groups, m_g);
            while (next() && m_g.code != 0) {
                keepGroup(raw.groups, m_g);
                reader.take(m_g, m_c, [&](const Group& g) { return takeTextStyle(style, g, m_c); });
            }
            // keepGroup only stores groups, so the handle found by the EntryReader has to be
            // copied over.
            raw.handle = style.handle;
            if (style.name.isEmpty())
                table.entries.push_back(std::move(raw));
            else
                putTextStyle(std::move(style), m_c);
        } else if (name == "BLOCK_RECORD" && type == "BLOCK_RECORD") {
            // Not read through readEntry, because residue and handle lie one level deeper, in
            // record.record.
            BlockRecord record;
            EntryReader reader;
            reader.begin(record.record.residue, record.record.handle);
            while (next() && m_g.code != 0)
                reader.take(m_g, m_c,
                            [&](const Group& g) { return takeBlockRecord(record, g, m_c); });
            putBlockRecord(std::move(record), m_c);
        } else {
            table.entries.push_back(readRaw());
        }
    }
}

void Reader::readBlocks() {
    while (!m_atEnd && !atRecord("ENDSEC")) {
        if (!atRecord("BLOCK")) {
            next();
            continue;
        }
        // Collected in a temporary first: the name that selects the block is known only after all
        // groups of the record are read.
        BlockBegin begin;
        EntryReader reader;
        reader.begin(begin.begin.residue, begin.begin.handle);
        while (next() && m_g.code != 0)
            reader.take(m_g, m_c, [&](const Group& g) { return takeBlockBegin(begin, g, m_c); });
        const int index =
            m_doc.ensureBlock(begin.name.isEmpty() ? QStringLiteral("*") : begin.name);
        Block& block = m_doc.block(index);
        block.begin = std::move(begin.begin);
        block.base = begin.base;
        block.flags = begin.flags;
        block.xrefPath = begin.xrefPath;
        block.description = begin.description;
        // Entities inside the model space block get -1 and so join those of the ENTITIES section
        // in m_model.
        readEntities(block.isModelSpace() ? -1 : index);
        if (atRecord("ENDBLK")) {
            EntryReader end;
            end.begin(block.end.residue, block.end.handle);
            // No group of an ENDBLK is interpreted here; each is left to the EntryReader, which
            // was given the block's end residue and handle.
            while (next() && m_g.code != 0)
                end.take(m_g, m_c, [](const Group&) { return Taken::No; });
        }
    }
}

KindReader& Reader::kindReader(std::string_view name) {
    // A handful of kinds make up most drawings: looked up in a short list first.
    for (const auto& [known, reader] : m_recentKinds)
        if (known == name)
            return *reader;
    auto it = m_kinds.find(name);
    if (it == m_kinds.end()) {
        std::unique_ptr<KindReader> reader = makeKindReader(name);
        // A null reader is stored too, so makeKindReader is asked once per name and m_other serves
        // the kinds it does not know.
        it = m_kinds.emplace(std::string(name), std::move(reader)).first;
    }
    KindReader* reader = it->second ? it->second.get() : m_other.get();
    // Holds the first 16 kinds met, which are not replaced later; further kinds are found through
    // the map.
    if (m_recentKinds.size() < 16)
        m_recentKinds.emplace_back(it->first, reader);
    return *reader;
}

void Reader::readEntities(int block) {
    while (!m_atEnd && m_g.code == 0 && m_g.text != "ENDSEC" && m_g.text != "ENDBLK" &&
           m_g.text != "EOF")
        readEntity(block);
    // A POLYLINE or INSERT whose SEQEND is missing is still placed, and in the right container,
    // before the block or section ends.
    finishPending();
}

// Reads one entity record and decides where it goes: into the pending POLYLINE or INSERT, into
// m_pending itself, or straight to its container. A VERTEX, ATTRIB or SEQEND with no fitting
// entity pending is read like any other kind.
void Reader::readEntity(int block) {
    const std::string name(m_g.text);
    auto* polyline =
        m_pending.entity ? entityCast<PolylineEntity>(m_pending.entity.get()) : nullptr;
    auto* insert = m_pending.entity ? entityCast<InsertEntity>(m_pending.entity.get()) : nullptr;
    KindReader* kind = nullptr;
    if (polyline && name == "VERTEX")
        kind = &m_vertex;
    else if ((polyline || insert) && name == "SEQEND")
        kind = &m_sequenceEnd;
    else if (insert && name == "ATTRIB")
        kind = &kindReader(name);
    else {
        // Any other record ends the sequence. The pending entity is placed first, which keeps the
        // order of the file; the two pointers refer to it and are cleared because it has been
        // moved away.
        finishPending();
        polyline = nullptr;
        insert = nullptr;
    }
    if (!kind)
        kind = &kindReader(name);
    std::unique_ptr<Entity> entity = kind->create(name);
    m_entity.begin(*kind, *entity, m_c);
    while (next() && m_g.code != 0)
        m_entity.take(m_g);
    const bool kept = m_entity.finish();
    if (kind == &m_vertex) {
        // The cast relies on m_vertex creating a PointEntity. Whether the record was kept is not
        // asked, so each VERTEX reaches addTo.
        m_vertex.addTo(*polyline, static_cast<PointEntity&>(*entity));
        return;
    }
    if (kind == &m_sequenceEnd) {
        SubRecord& end = polyline ? polyline->records.ensure().sequenceEnd
                                  : insert->attributes.ensure().sequenceEnd;
        // Stored before finishPending, which moves the owner out of m_pending. One of the two
        // pointers is set, or this reader would not have been chosen.
        end = {entity->handle, std::move(entity->residue)};
        finishPending();
        return;
    }
    if (insert && name == "ATTRIB") {
        // Attributes beyond 100,000 on one insert are dropped, which bounds what a single insert
        // can hold. The cast below relies on the ATTRIB reader creating a TextEntity.
        if (kept && (!insert->attributes || insert->attributes->list.size() < 100'000))
            insert->attributes.ensure().list.emplace_back(
                std::unique_ptr<TextEntity>(static_cast<TextEntity*>(entity.release())));
        return;
    }
    if (!kept)
        return;
    int container = block;
    // The paper space flag counts only outside blocks. An active paper space block is searched for
    // once and remembered; if there is none, "*Paper_Space" is made sure of.
    if (block < 0 && m_entity.paperSpace()) {
        if (m_paperBlock < 0)
            for (size_t i = 0; i < m_doc.blocks().size() && m_paperBlock < 0; ++i)
                if (m_doc.blocks()[i]->isActivePaperSpace())
                    m_paperBlock = static_cast<int>(i);
        if (m_paperBlock < 0)
            m_paperBlock = m_doc.ensureBlock(QStringLiteral("*Paper_Space"));
        container = m_paperBlock;
    }
    // Held back until its followers have been read, as they are added to this same object.
    if (kind->followersComing()) {
        m_pending = {std::move(entity), container};
        return;
    }
    place(std::move(entity), container);
}

void Reader::finishPending() {
    if (m_pending.entity)
        place(std::move(m_pending.entity), m_pending.container);
    // Also puts container back to -1. With nothing pending the whole call has no effect, so it may
    // be made freely.
    m_pending = {};
}

void Reader::place(std::unique_ptr<Entity> entity, int container) {
    // Ids follow the order of placing, so a polyline gets its id once its vertices are in and
    // before the next entity gets one.
    entity->id = m_doc.allocateId();
    if (container >= 0)
        m_doc.block(container).entities.push_back(std::move(entity));
    else
        m_model.push_back(std::move(entity));
}

void Reader::readObjects() {
    m_c.records.hasObjects = true;
    // Stops at EOF too: readRaw would swallow the mark, and run would then report a complete file
    // as cut off.
    while (!m_atEnd && !atRecord("ENDSEC") && !atRecord("EOF")) {
        if (m_g.code == 0)
            m_c.records.objects.push_back(readRaw());
        else
            next();
    }
}

void Reader::readOther(std::string_view name) {
    RawSection section;
    section.name = std::string(name);
    while (!m_atEnd && !atRecord("ENDSEC") && !atRecord("EOF")) {
        if (m_g.code == 0) {
            section.records.push_back(readRaw());
        } else {
            // Groups before the section's first record: kept as a record of their own.
            RawRecord loose;
            // Takes everything up to the next code 0, so this record has no type group at its
            // start and no handle set.
            while (!m_atEnd && m_g.code != 0) {
                keepGroup(loose.groups, m_g);
                next();
            }
            section.records.push_back(std::move(loose));
        }
    }
    m_c.records.otherSections.push_back(std::move(section));
}

// The order matters: images are linked while m_model still holds its entities, external references
// are loaded before bounds are computed, and insertEntities comes after both because it empties
// m_model.
void Reader::finishDrawing() {
    m_doc.setLayouts(readLayouts(m_c));
    linkImages(m_c, m_model);
    // Without this callback external references are not loaded and no note is made of them.
    if (m_options.loadReference) {
        QStringList found;
        loadExternalReferences(m_doc, m_options.path, m_options.loadReference, found);
        for (const QString& note : found)
            m_c.note(note);
    }
    for (const auto& block : m_doc.blocks())
        for (const auto& e : block->entities)
            m_doc.updateBounds(*e);
    for (auto& e : m_model)
        m_doc.updateBounds(*e);
    m_doc.insertEntities(std::move(m_model));
    // Shapes of complex line types come from SHX files, which are not read: said once.
    QStringList shaped;
    for (const Linetype& linetype : m_doc.linetypes())
        for (const LinetypeElement& element : linetype.elements)
            if (element.hasShape() && !linetype.fromXref && !shaped.contains(linetype.name))
                shaped << linetype.name;
    if (!shaped.isEmpty())
        m_c.note(QStringLiteral("선 종류 %1의 모양은 SHX 글꼴 파일을 읽지 않아 선분으로 그립니다")
                     .arg(shaped.join(QStringLiteral(", "))));
    const FileRecords& records = m_c.records;
    // Waits until here because the name must be looked up among the layers, which the TABLES
    // section supplies after the header.
    if (const HeaderVariable* v = records.headerVariable("$CLAYER"); v && !v->groups.empty())
        m_doc.setCurrentLayer(m_doc.layerIndex(m_c.decode(v->groups.text(v->groups[0]))));
    // Last, so that filling the document does not leave a freshly opened drawing marked as
    // changed.
    m_doc.setModified(false);
}

}  // namespace

// error and notes may both be null. Notes are handed over on failure as well, while error is
// written only then; the document may by that time hold part of the drawing.
bool DrawingReader::read(GroupSource& source, Document& document, QString* error,
                         QStringList* notes, const Options& options) {
    Reader reader(document, source, options);
    QString reason;
    const bool ok = reader.run(&reason);
    if (!ok && error)
        *error = reason;
    if (notes)
        *notes = reader.notes();
    return ok;
}

}  // namespace cad::dxf
