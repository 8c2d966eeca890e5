#include "cadeditor/formats/dxf/DrawingWriter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <unordered_set>

#include "cadeditor/formats/TextCodec.h"
#include "cadeditor/formats/dxf/AsciiGroupSource.h"
#include "cadeditor/formats/dxf/DrawingReader.h"
#include "cadeditor/formats/dxf/EntityKinds.h"
#include "cadeditor/formats/dxf/NewDrawing.h"
#include "cadeditor/formats/dxf/TableEntries.h"

namespace cad::dxf {

namespace {

int versionNumber(const QString& acadVersion) {
    bool ok = false;
    const int n = acadVersion.mid(2).toInt(&ok);
    return ok ? n : 1015;
}

// The version written: R12 and older as R12, R13 and R14 as AutoCAD 2000, later ones as read.
int outputVersion(const Document& doc) {
    const int read = versionNumber(doc.acadVersion);
    if (read <= 1009)
        return 1009;
    return std::max(read, 1015);
}

// The drawing's code page, unless a table name needs characters it lacks: names cannot carry
// \U+ escapes for other readers, so a drawing with Korean names is written as ANSI_949.
QString outputCodePage(const Document& doc) {
    const TextCodec current(doc.codePage);
    auto fits = [&](const TextCodec& codec) {
        for (const Layer& l : doc.layers())
            if (!codec.canEncode(l.name))
                return false;
        for (const auto& b : doc.blocks())
            if (!codec.canEncode(b->name))
                return false;
        for (const TextStyle& t : doc.textStyles())
            if (!codec.canEncode(t.name))
                return false;
        for (const Linetype& t : doc.linetypes())
            if (!codec.canEncode(t.name))
                return false;
        return true;
    };
    if (fits(current))
        return doc.codePage;
    const QString korean = QStringLiteral("ANSI_949");
    return fits(TextCodec(korean)) ? korean : doc.codePage;
}

// Every handle of the document's own records, for one pass over them.
enum Parts { kTables = 1, kEntities = 2, kAll = 3 };

template <typename Visit>
void forEachHandle(Document& doc, Visit visit, int parts = kAll) {
    const bool tables = (parts & kTables) != 0, entities = (parts & kEntities) != 0;
    for (size_t i = 0; tables && i < doc.layers().size(); ++i)
        visit(doc.layer(static_cast<int>(i)).handle);
    for (size_t i = 0; tables && i < doc.linetypes().size(); ++i)
        visit(const_cast<Linetype&>(doc.linetypes()[i]).handle);
    for (size_t i = 0; tables && i < doc.textStyles().size(); ++i)
        visit(const_cast<TextStyle&>(doc.textStyles()[i]).handle);
    auto entity = [&](Entity& e) {
        visit(e.handle);
        if (auto* p = entityCast<PolylineEntity>(&e); p && p->records) {
            for (SubRecord& r : p->records->vertices)
                visit(r.handle);
            visit(p->records->sequenceEnd.handle);
        }
        if (auto* insert = entityCast<InsertEntity>(&e); insert && insert->hasAttributes()) {
            for (CopyPtr<TextEntity>& a : insert->attributes->list)
                visit(a->handle);
            visit(insert->attributes->sequenceEnd.handle);
        }
    };
    for (size_t i = 0; i < doc.blocks().size(); ++i) {
        Block& b = doc.block(static_cast<int>(i));
        if (tables) {
            visit(b.record.handle);
            visit(b.begin.handle);
            visit(b.end.handle);
        }
        if (!b.xrefLoaded && !b.fromXref && entities)
            for (auto& e : b.entities)
                entity(*e);
    }
    for (size_t i = 0; entities && i < doc.modelSpace().size(); ++i)
        entity(*doc.modelSpace()[i]);
}

// A drawing made here takes the records of an empty drawing: its header, table heads,
// model and paper blocks, line types and objects.
void adoptNewDrawingRecords(Document& doc) {
    Document empty;
    const std::string_view text = newDrawingDxf();
    AsciiGroupSource source(text.data(), text.size());
    QString error;
    if (!DrawingReader::read(source, empty, &error, nullptr))
        return;
    for (const auto& block : empty.blocks()) {
        const int index = doc.ensureBlock(block->name);
        Block& b = doc.block(index);
        b.record = block->record;
        b.begin = block->begin;
        b.end = block->end;
        b.layout = block->layout;
    }
    for (const Linetype& t : empty.linetypes())
        if (doc.linetypeIndex(t.name) < 0)
            doc.addLinetype(t);
    std::vector<Layout> layouts = doc.layouts();
    if (layouts.empty())
        for (Layout layout : empty.layouts()) {
            layout.block = doc.blockIndex(empty.block(layout.block).name);
            layouts.push_back(layout);
        }
    doc.setLayouts(layouts);
    std::unique_ptr<FileRecords> records = std::make_unique<FileRecords>(*empty.records());
    doc.setRecords(std::move(records));
    doc.acadVersion = QStringLiteral("AC1015");
}

RawRecord* objectByHandle(FileRecords& records, uint64_t handle) {
    for (RawRecord& r : records.objects)
        if (r.handle == handle)
            return &r;
    return nullptr;
}

uint64_t dictionaryEntry(const RawRecord& dictionary, std::string_view name) {
    const RawGroups& g = dictionary.groups;
    for (size_t i = 0; i + 1 < g.size(); ++i)
        if (g[i].code == 3 && g.text(g[i]) == name &&
            (g[i + 1].code == 350 || g[i + 1].code == 360)) {
            uint64_t h = 0;
            const std::string_view text = g.text(g[i + 1]);
            std::from_chars(text.data(), text.data() + text.size(), h, 16);
            return h;
        }
    return 0;
}

std::string hexText(uint64_t h) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, h, 16);
    std::string s(buffer, end);
    for (char& ch : s)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

RawRecord dictionaryRecord(uint64_t handle, uint64_t owner) {
    RawRecord d;
    d.handle = handle;
    d.groups.addText(0, "DICTIONARY");
    d.groups.addText(5, hexText(handle));
    d.groups.addText(330, hexText(owner));
    d.groups.addText(100, "AcDbDictionary");
    d.groups.addInteger(281, 1);
    return d;
}

// Readers look every object up from the root dictionary, the first object: a file that came
// without one gets one, with the group dictionary and the image definitions it has.
void ensureRootDictionary(FileRecords& records, uint64_t& next) {
    if (!records.objects.empty() && records.objects[0].type() == "DICTIONARY")
        return;
    records.hasObjects = true;
    const uint64_t root = next++, groups = next++;
    RawRecord rootRecord = dictionaryRecord(root, 0);
    rootRecord.groups.addText(3, "ACAD_GROUP");
    rootRecord.groups.addText(350, hexText(groups));
    std::vector<RawRecord> objects;
    objects.push_back(std::move(rootRecord));
    objects.push_back(dictionaryRecord(groups, root));
    std::vector<uint64_t> imageDefinitions;
    for (RawRecord& r : records.objects) {
        if (r.type() == "IMAGEDEF" && r.handle != 0)
            imageDefinitions.push_back(r.handle);
        objects.push_back(std::move(r));
    }
    if (!imageDefinitions.empty()) {
        const uint64_t images = next++;
        objects[0].groups.addText(3, "ACAD_IMAGE_DICT");
        objects[0].groups.addText(350, hexText(images));
        RawRecord dictionary = dictionaryRecord(images, root);
        for (uint64_t h : imageDefinitions) {
            dictionary.groups.addText(3, "IMAGE" + hexText(h));
            dictionary.groups.addText(350, hexText(h));
        }
        objects.insert(objects.begin() + 2, std::move(dictionary));
    }
    records.objects = std::move(objects);
}

// Images placed here have no definition among the file's objects yet: each gets one, in the
// drawing's dictionary of images, as other programs look them up.
void defineImages(Document& doc, FileRecords& records, uint64_t& next) {
    std::vector<ImageEntity*> images;
    auto collect = [&](const EntityList& entities) {
        for (const auto& e : entities)
            if (auto* image = entityCast<ImageEntity>(e.get()))
                if (image->definition == 0 || !objectByHandle(records, image->definition))
                    images.push_back(image);
    };
    collect(doc.modelSpace());
    for (const auto& block : doc.blocks())
        if (!block->xrefLoaded)
            collect(block->entities);
    if (images.empty() || records.objects.empty() || records.objects[0].type() != "DICTIONARY")
        return;
    const TextCodec codec(QString::fromStdString(records.codePage), records.utf8);
    const uint64_t root = records.objects[0].handle;
    uint64_t dictionary = dictionaryEntry(records.objects[0], "ACAD_IMAGE_DICT");
    if (!dictionary || !objectByHandle(records, dictionary)) {
        dictionary = next++;
        RawGroups& rootGroups = records.objects[0].groups;
        rootGroups.addText(3, "ACAD_IMAGE_DICT");
        rootGroups.addText(350, hexText(dictionary));
        RawRecord d;
        d.handle = dictionary;
        d.groups.addText(0, "DICTIONARY");
        d.groups.addText(5, hexText(dictionary));
        d.groups.addText(330, hexText(root));
        d.groups.addText(100, "AcDbDictionary");
        d.groups.addInteger(281, 1);
        records.objects.push_back(std::move(d));
    }
    for (ImageEntity* image : images) {
        const uint64_t handle = next++;
        image->definition = handle;
        RawRecord def;
        def.handle = handle;
        def.groups.addText(0, "IMAGEDEF");
        def.groups.addText(5, hexText(handle));
        def.groups.addText(330, hexText(dictionary));
        def.groups.addText(100, "AcDbRasterImageDef");
        def.groups.addInteger(90, 0);
        def.groups.addText(1, codec.encode(image->path));
        def.groups.addReal(10, image->pixelWidth);
        def.groups.addReal(20, image->pixelHeight);
        def.groups.addReal(11, 1.0);
        def.groups.addReal(21, 1.0);
        def.groups.addInteger(280, 1);
        def.groups.addInteger(281, 0);
        records.objects.push_back(std::move(def));
        RawRecord* d = objectByHandle(records, dictionary);
        d->groups.addText(3, codec.encode(QStringLiteral("IMAGE%1").arg(handle, 0, 16)));
        d->groups.addText(350, hexText(handle));
    }
}

}  // namespace

void DrawingWriter::prepare(Document& doc) {
    if (!doc.records())
        adoptNewDrawingRecords(doc);
    FileRecords& records = doc.ensureRecords();
    // Drawings without handles (R12 files may have none) stay without.
    if (outputVersion(doc) <= 1009 && records.highestHandle == 0)
        return;
    uint64_t highest = records.highestHandle;
    forEachHandle(doc, [&](uint64_t& h) { highest = std::max(highest, h); });
    std::unordered_set<uint64_t> seen;
    seen.reserve(doc.modelSpace().size() * 2 + 64);
    uint64_t next = highest + 1;
    // R12 table entries and blocks may come without handles, and stay so: that is their form.
    const bool tables = outputVersion(doc) > 1009;
    if (!tables)
        forEachHandle(
            doc, [&](uint64_t& h) { seen.insert(h); }, kTables);
    forEachHandle(
        doc,
        [&](uint64_t& h) {
            if (h == 0 || !seen.insert(h).second)
                h = next++;
        },
        tables ? kAll : kEntities);
    if (outputVersion(doc) > 1009) {
        // Objects made here are the file's from now on: their handles are never given again.
        uint64_t objects = std::max(next, records.highestHandle + 1);
        ensureRootDictionary(records, objects);
        defineImages(doc, records, objects);
        if (objects > next) {
            records.highestHandle = objects - 1;
            next = objects;
        }
    }
    // Not kept as the highest: what undo takes back gives its handles back, so a drawing
    // undone to what was opened saves as it was opened.
    records.nextHandle = next;
}

namespace {

class Writer {
public:
    Writer(const Document& doc, const FileRecords& records)
        : m_doc(doc),
          m_records(records),
          m_version(outputVersion(doc)),
          m_codec(m_version >= 1021 ? QStringLiteral("ANSI_1252") : outputCodePage(doc),
                  m_version >= 1021),
          m_out(m_codec, records.codePage, records.utf8),
          m_c{m_out, doc, m_version, 0, false, true, nullptr, {}, {}, {}} {
        m_c.handles = m_version > 1009 || records.highestHandle != 0;
        m_nextHandle = std::max(records.nextHandle, records.highestHandle + 1);
        m_c.nextHandle = &m_nextHandle;
        for (const Layer& l : doc.layers())
            m_c.layerNames.push_back(m_codec.encode(l.name));
        if (m_c.layerNames.empty())
            m_c.layerNames.push_back("0");
        if (m_version <= 1009) {
            m_c.byLayer = "BYLAYER";
            m_c.byBlock = "BYBLOCK";
        }
        for (const Linetype& t : doc.linetypes()) {
            m_c.linetypeNames.push_back(m_codec.encode(t.name));
            if (t.name.compare(QLatin1String("BYLAYER"), Qt::CaseInsensitive) == 0)
                m_c.byLayer = m_c.linetypeNames.back();
            if (t.name.compare(QLatin1String("BYBLOCK"), Qt::CaseInsensitive) == 0)
                m_c.byBlock = m_c.linetypeNames.back();
        }
        for (const auto& b : doc.blocks())
            m_c.blockNames.push_back(m_codec.encode(b->name));
    }

    std::string run() {
        if (m_version > 1009 && m_records.hasClasses) {
            section("CLASSES");
            for (const RawRecord& r : m_records.classes)
                raw(r);
            endSection();
        }
        writeTables();
        writeBlocks();
        writeEntities();
        if (m_version > 1009 && m_records.hasObjects) {
            section("OBJECTS");
            for (const RawRecord& r : m_records.objects)
                raw(r);
            endSection();
        }
        for (const RawSection& s : m_records.otherSections) {
            section(s.name);
            for (const RawRecord& r : s.records)
                raw(r);
            endSection();
        }
        m_out.text(0, "EOF");
        // The header last, once the handles the body needed are known.
        GroupWriter header(m_codec, m_records.codePage, m_records.utf8);
        writeHeader(header);
        return std::move(header.bytes()) + m_out.bytes();
    }

private:
    void section(std::string_view name) {
        m_out.text(0, "SECTION");
        m_out.text(2, name);
    }
    void endSection() { m_out.text(0, "ENDSEC"); }
    void raw(const RawRecord& r) {
        for (const RawGroup& g : r.groups.groups())
            m_out.kept(r.groups, g);
    }

    void writeHeader(GroupWriter& out);
    void writeTables();
    void writeTableHead(const RawTable& table, int64_t count);
    void writeBlocks();
    void writeEntities();
    void writeContainer(const EntityList& entities, const Block* block);

    const Document& m_doc;
    const FileRecords& m_records;
    int m_version;
    TextCodec m_codec;
    GroupWriter m_out;
    WriteContext m_c;
    uint64_t m_nextHandle = 1;
};

void Writer::writeHeader(GroupWriter& out) {
    out.text(0, "SECTION");
    out.text(2, "HEADER");
    const char* version = m_version <= 1009 ? "AC1009" : nullptr;
    const QByteArray versionText =
        version ? QByteArray(version) : QStringLiteral("AC%1").arg(m_version).toLatin1();
    std::unordered_set<std::string> written;
    auto put = [&](std::string_view name, auto body) {
        out.text(9, name);
        body();
        written.insert(std::string(name));
    };
    const Box extents = m_doc.extents();
    for (const HeaderVariable& v : m_records.header) {
        if (written.count(v.name))
            continue;
        if (v.name == "$ACADVER") {
            put(v.name, [&] { out.text(1, versionText.toStdString()); });
        } else if (v.name == "$DWGCODEPAGE") {
            put(v.name, [&] { out.text(3, m_codec.dxfCodePage().toStdString()); });
        } else if (v.name == "$HANDSEED") {
            if (m_c.handles)
                put(v.name, [&] { out.handle(5, m_nextHandle); });
        } else if (v.name == "$CLAYER") {
            put(v.name, [&] { out.text(8, m_c.layerName(m_doc.currentLayer())); });
        } else if (v.name == "$INSUNITS") {
            put(v.name, [&] { out.integer(70, m_doc.insUnits); });
        } else if (v.name == "$LTSCALE") {
            put(v.name, [&] { out.real(40, m_doc.linetypeScale); });
        } else if ((v.name == "$EXTMIN" || v.name == "$EXTMAX") && !extents.isEmpty()) {
            const bool min = v.name == "$EXTMIN";
            put(v.name, [&] {
                out.real(10, min ? extents.minX : extents.maxX);
                out.real(20, min ? extents.minY : extents.maxY);
                out.real(30, 0.0);
            });
        } else {
            put(v.name, [&] {
                for (const RawGroup& g : v.groups.groups())
                    out.kept(v.groups, g);
            });
        }
    }
    if (!written.count("$ACADVER"))
        put("$ACADVER", [&] { out.text(1, versionText.toStdString()); });
    if (!written.count("$DWGCODEPAGE"))
        put("$DWGCODEPAGE", [&] { out.text(3, m_codec.dxfCodePage().toStdString()); });
    if (!written.count("$HANDSEED") && m_c.handles)
        put("$HANDSEED", [&] { out.handle(5, m_nextHandle); });
    out.text(0, "ENDSEC");
}

void Writer::writeTableHead(const RawTable& table, int64_t count) {
    const RawGroups& groups = table.head.groups;
    bool countWritten = false;
    for (const RawGroup& g : groups.groups()) {
        if (g.code == 70 && !countWritten && count >= 0) {
            m_out.integer(70, count);
            countWritten = true;
            continue;
        }
        m_out.kept(groups, g);
    }
}

template <typename T>
const T& own(const T& entry) {
    return entry;
}
template <typename T>
const T& own(const std::unique_ptr<T>& entry) {
    return *entry;
}

void Writer::writeTables() {
    section("TABLES");
    for (const RawTable& table : m_records.tables) {
        const uint64_t handle = table.head.handle;
        // The document's own entries of the tables it interprets; what came from external
        // references is theirs, not the drawing's.
        auto entries = [&](const auto& list, auto write, int64_t kept) {
            int64_t count = kept;
            for (const auto& entry : list)
                count += !own(entry).fromXref;
            writeTableHead(table, count);
            for (const auto& entry : list)
                if (!own(entry).fromXref)
                    write(own(entry), handle, m_c);
        };
        if (table.name == "LAYER") {
            entries(m_doc.layers(), writeLayer, 0);
        } else if (table.name == "LTYPE") {
            entries(m_doc.linetypes(), writeLinetype, 0);
        } else if (table.name == "STYLE") {
            entries(m_doc.textStyles(), writeTextStyle, static_cast<int64_t>(table.entries.size()));
        } else if (table.name == "BLOCK_RECORD") {
            entries(m_doc.blocks(), writeBlockRecord, 0);
        } else {
            writeTableHead(table, -1);
        }
        for (const RawRecord& r : table.entries)
            raw(r);
        m_out.text(0, "ENDTAB");
    }
    endSection();
}

void Writer::writeBlocks() {
    section("BLOCKS");
    for (const auto& block : m_doc.blocks()) {
        if (block->fromXref)
            continue;
        m_c.owner = block->record.handle;
        m_c.paper = block->isPaperSpace();
        writeBlockBegin(*block, m_c);
        // The model space and the active paper layout are written in the entities section.
        if (!block->isModelSpace() && !block->isActivePaperSpace() && !block->xrefLoaded)
            writeContainer(block->entities, block.get());
        writeBlockEnd(*block, m_c);
    }
    m_c.paper = false;
    endSection();
}

void Writer::writeContainer(const EntityList& entities, const Block* block) {
    m_c.owner = block ? block->record.handle : 0;
    m_c.paper = block && block->isPaperSpace();
    for (const auto& e : entities)
        writeEntity(*e, m_c);
}

void Writer::writeEntities() {
    section("ENTITIES");
    const Block* model = nullptr;
    const Block* paper = nullptr;
    for (const auto& b : m_doc.blocks()) {
        if (!model && b->isModelSpace())
            model = b.get();
        if (!paper && b->isActivePaperSpace())
            paper = b.get();
    }
    m_c.owner = model ? model->record.handle : 0;
    m_c.paper = false;
    for (const auto& e : m_doc.modelSpace())
        writeEntity(*e, m_c);
    if (paper)
        writeContainer(paper->entities, paper);
    endSection();
}

}  // namespace

std::string DrawingWriter::write(const Document& document) {
    static const FileRecords kNone;
    Writer writer(document, document.records() ? *document.records() : kNone);
    return writer.run();
}

}  // namespace cad::dxf
