// The TABLES, BLOCKS, ENTITIES and OBJECTS sections, and the groups that every object and
// entity begins and ends with.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cadeditor/formats/dwg/Decoder.h"
#include "cadeditor/formats/dwg/ObjectTypes.h"
#include "cadeditor/formats/dwg/ObjectWriter.h"
#include "cadeditor/formats/dwg/TextDecoder.h"

namespace cad::dwg {

void Decoder::writeCommon(Object& o, std::string_view name, int handleCode) {
    m_out.text(0, name);
    m_out.handle(handleCode, o.handle);
    if (o.reactorCount) {
        m_out.text(102, "{ACAD_REACTORS");
        BitReader h = o.hdl;
        h.seek(o.reactorPos);
        for (uint32_t i = 0; i < o.reactorCount; ++i)
            m_out.handle(330, h.ref(o.handle));
        m_out.text(102, "}");
    }
    if (o.xdic) {
        m_out.text(102, "{ACAD_XDICTIONARY");
        m_out.handle(360, o.xdic);
        m_out.text(102, "}");
    }
}

void Decoder::writeEntityCommon(Object& o, std::string_view name, bool paperSpace) {
    writeCommon(o, name);
    uint64_t owner = o.owner;
    if (o.entMode == 1)
        owner = m_refs.paperSpace;
    else if (o.entMode == 2)
        owner = m_refs.modelSpace;
    m_out.handle(330, owner);
    m_out.text(100, "AcDbEntity");
    if (paperSpace || o.entMode == 1)
        m_out.integer(67, 1);
    m_out.text(8, o.layer ? nameOf(o.layer) : std::string("0"));
    switch (o.ltFlags) {
        case 1:
            m_out.text(6, "ByBlock");
            break;
        case 2:
            m_out.text(6, "Continuous");
            break;
        case 3:
            if (o.ltype)
                m_out.text(6, nameOf(o.ltype));
            break;
        default:
            break;
    }
    if (o.material)
        m_out.handle(347, o.material);
    if (o.color != 256)
        m_out.integer(62, o.color);
    if (o.rgb >= 0)
        m_out.integer(420, o.rgb);
    if (o.transparency >= 0 && (o.transparency >> 24) == 0x02)
        m_out.integer(440, o.transparency);
    if (o.lineweight != -1)
        m_out.integer(370, o.lineweight);
    if (o.ltScale != 1.0)
        m_out.real(48, o.ltScale);
    if (o.invisible)
        m_out.integer(60, 1);
    if (o.plotStyle)
        m_out.handle(390, o.plotStyle);
    // The entity's own graphics (proxy graphics), which other programs draw it by: its size
    // (92, from 2010 160) and the bytes in pieces of 127.
    if (o.hasGraphics && o.graphicsSize) {
        BitReader g = o.dat;
        g.seek(o.graphicsPos);
        std::vector<uint8_t> bytes(o.graphicsSize);
        if (g.bytes(bytes.data(), bytes.size())) {
            m_out.integer(r2010() ? 160 : 92, int64_t(bytes.size()));
            for (size_t at = 0; at < bytes.size(); at += 127)
                m_out.binary(310, bytes.data() + at, std::min<size_t>(127, bytes.size() - at));
        }
    }
}

// Extended data: per application a 1001 group with its name, then the items, each a code
// byte (the DXF code less 1000) and its value.
void Decoder::writeXData(Object& o) {
    if (!o.hasEed)
        return;
    BitReader r = o.dat;
    r.seek(o.eedPos);
    std::vector<uint8_t> data;
    for (int guard = 0; guard < 4096; ++guard) {
        const size_t size = static_cast<uint16_t>(r.BS());
        if (size == 0 || r.overrun())
            break;
        const uint64_t app = r.H().value;
        data.resize(size);
        if (!r.bytes(data.data(), size))
            break;
        const std::string& appName = nameOf(app);
        if (appName.empty())
            continue;
        m_out.text(1001, appName);
        const uint8_t* p = data.data();
        const uint8_t* end = p + size;
        std::string s;
        auto le = [](const uint8_t* q, int n) {
            uint64_t v = 0;
            for (int i = n - 1; i >= 0; --i)
                v = (v << 8) | q[i];
            return v;
        };
        auto real = [&](const uint8_t* q) {
            double d;
            std::memcpy(&d, q, 8);
            return d;
        };
        while (p < end) {
            const int code = *p++;
            const size_t left = size_t(end - p);
            if (code == 0) {
                s.clear();
                if (r2007()) {
                    if (left < 2)
                        break;
                    const size_t n = le(p, 2);
                    p += 2;
                    if (n * 2 > size_t(end - p))
                        break;
                    std::vector<uint16_t> units(n);
                    for (size_t i = 0; i < n; ++i)
                        units[i] = uint16_t(le(p + 2 * i, 2));
                    TextDecoder::fromUtf16(units.data(), n, s);
                    p += n * 2;
                } else {
                    if (left < 3)
                        break;
                    const size_t n = p[0];
                    p += 3;  // length, code page
                    if (n > size_t(end - p))
                        break;
                    m_text->fromCodePage(p, n, s);
                    p += n;
                }
                m_out.text(1000, s);
            } else if (code == 2) {
                if (left < 1)
                    break;
                m_out.text(1002, *p++ ? "}" : "{");
            } else if (code == 3 || code == 5) {
                if (left < 8)
                    break;
                uint64_t h = 0;
                for (int i = 0; i < 8; ++i)
                    h = (h << 8) | p[i];
                p += 8;
                if (code == 3)
                    m_out.text(1003, nameOf(h));
                else
                    m_out.handle(1005, h);
            } else if (code == 4) {
                if (left < 1 || p[0] > left - 1)
                    break;
                m_out.binary(1004, p + 1, p[0]);
                p += 1 + p[0];
            } else if ((code >= 10 && code <= 13) || (code >= 10 && code <= 19)) {
                if (left < 24)
                    break;
                m_out.point(1000 + code, real(p), real(p + 8), real(p + 16));
                p += 24;
            } else if (code >= 40 && code <= 42) {
                if (left < 8)
                    break;
                m_out.real(1000 + code, real(p));
                p += 8;
            } else if (code == 70) {
                if (left < 2)
                    break;
                m_out.integer(1070, int16_t(le(p, 2)));
                p += 2;
            } else if (code == 71) {
                if (left < 4)
                    break;
                m_out.integer(1071, int32_t(le(p, 4)));
                p += 4;
            } else {
                break;  // not a code of extended data: the rest cannot be read
            }
        }
    }
}

// The DXF names of blocks: the active layout's paper space is *Paper_Space, the others
// *Paper_Space0, *Paper_Space1, ... in the block table's order, and anonymous blocks are
// numbered as their BLOCK entities are.
void Decoder::namePaperBlocks() {
    Object control;
    if (!open(m_refs.blockControl, control))
        return;
    const int32_t count = control.dat.BL();
    std::vector<uint64_t> records;
    for (int32_t i = 0; i < count && !control.hdl.overrun() && i < 1 << 20; ++i)
        records.push_back(control.hdl.ref(control.handle));
    // A layout's block is numbered by its place among the blocks of the table (the model and
    // the first paper space not counted), as the DXF files number them.
    int number = -1;
    std::unordered_set<uint64_t> seen;  // a block named twice in the table is numbered once
    for (size_t i = 0; i < records.size(); ++i) {
        const uint64_t record = records[i];
        if (record == m_refs.paperSpace || record == m_refs.modelSpace || !record ||
            !seen.insert(record).second)
            continue;
        ++number;
        std::string name = nameOf(record);
        std::string lower = name;
        for (char& c : lower)
            c = char(std::tolower(uint8_t(c)));
        if (lower.compare(0, 12, "*paper_space") == 0) {
            m_names[record] = "*Paper_Space" + std::to_string(number);
            m_paperBlocks.insert(record);
        } else if (lower.compare(0, 12, "*model_space") != 0 && name.size() == 2 &&
                   name[0] == '*') {
            // Anonymous blocks (*D, *T, *X, ...) have their number in their BLOCK entity.
            Object o, block;
            if (open(record, o) && open(ObjectWriter(*this, o).blockRecord().block, block)) {
                std::string numbered = text(block);
                if (numbered.size() > 2 && numbered.compare(0, 2, name) == 0)
                    m_names[record] = std::move(numbered);
            }
        }
    }
}

// For the developer: with DWG_DECODE_CHECK set, names the objects whose fields did not end
// where their handles begin, the sign of a field read wrongly.
void Decoder::checkDecoded(const Object& o) {
    static const bool enabled = std::getenv("DWG_DECODE_CHECK") != nullptr;
    if (!enabled || !o.handleStart)
        return;
    const size_t end = o.dat.end();
    if (o.dat.pos() != end || o.dat.overrun())
        std::fprintf(stderr, "decode check: %s %llX type %d: data ends at %zu, read to %zu%s\n",
                     std::string(typeName(o.type)).c_str(), (unsigned long long)o.handle, o.type,
                     end, o.dat.pos(), o.dat.overrun() ? " (overrun)" : "");
}

void Decoder::writeTables() {
    m_out.text(0, "SECTION");
    m_out.text(2, "TABLES");
    struct Table {
        uint64_t control;
        const char* name;
    };
    const Table tables[] = {
        {m_refs.vportControl, "VPORT"},        {m_refs.ltypeControl, "LTYPE"},
        {m_refs.layerControl, "LAYER"},        {m_refs.styleControl, "STYLE"},
        {m_refs.viewControl, "VIEW"},          {m_refs.ucsControl, "UCS"},
        {m_refs.appidControl, "APPID"},        {m_refs.dimstyleControl, "DIMSTYLE"},
        {m_refs.blockControl, "BLOCK_RECORD"},
    };
    for (const Table& t : tables) {
        Object o;
        if (!open(t.control, o))
            continue;
        m_written.insert(o.handle);
        const int32_t count = o.dat.BL();
        if (count < 0 || size_t(count) > o.hdl.bitsLeft() / 8)
            continue;
        std::vector<uint64_t> entries;
        entries.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            entries.push_back(o.hdl.ref(o.handle));
        if (o.type == kBlockControl) {
            const uint64_t model = o.hdl.ref(o.handle);
            const uint64_t paper = o.hdl.ref(o.handle);
            std::erase(entries, model);
            std::erase(entries, paper);
            entries.insert(entries.begin(),
                           {model ? model : m_refs.modelSpace, paper ? paper : m_refs.paperSpace});
        } else if (o.type == kLtypeControl) {
            const uint64_t byBlock = o.hdl.ref(o.handle);
            const uint64_t byLayer = o.hdl.ref(o.handle);
            std::erase(entries, byBlock);
            std::erase(entries, byLayer);
            entries.insert(entries.begin(), {byBlock, byLayer});
        }
        std::erase(entries, uint64_t(0));
        m_out.text(0, "TABLE");
        m_out.text(2, t.name);
        m_out.handle(5, o.handle);
        if (o.xdic) {
            m_out.text(102, "{ACAD_XDICTIONARY");
            m_out.handle(360, o.xdic);
            m_out.text(102, "}");
        }
        m_out.handle(330, 0);
        m_out.text(100, "AcDbSymbolTable");
        m_out.integer(70, count);
        if (o.type == kDimstyleControl) {
            m_out.text(100, "AcDbDimStyleTable");
            const int extra = r2000() ? o.dat.RC() : 0;
            m_out.integer(71, extra);
            for (int i = 0; i < extra && !o.hdl.overrun(); ++i)
                m_out.handle(340, o.hdl.ref(o.handle));
        }
        for (const uint64_t entry : entries) {
            if (m_written.count(entry))
                continue;
            if (o.type == kBlockControl && r13_14() && entry != m_refs.paperSpace &&
                m_paperBlocks.count(entry))
                continue;
            Object e;
            if (!open(entry, e))
                continue;
            m_written.insert(entry);
            ObjectWriter(*this, e).tableEntry();
            writeXData(e);
            checkDecoded(e);
        }
        m_out.text(0, "ENDTAB");
    }
    m_out.text(0, "ENDSEC");
}

// The entities a block record owns, in their drawing order.
std::vector<uint64_t> Decoder::blockEntities(uint64_t blockRecord) {
    std::vector<uint64_t> handles;
    Object o;
    if (!open(blockRecord, o) || o.type != kBlockHeader)
        return handles;
    const BlockRecordInfo info = ObjectWriter(*this, o).blockRecord();
    if (r2004())
        return info.owned;
    if (!info.first)
        return handles;
    // R13 to 2000 chain the entities: each names the next. An entity is in one block's chain;
    // one already walked ends the chain, so chains that run into each other, or blocks that
    // share one, are walked once.
    uint64_t h = info.first;
    while (h && m_blockChained.insert(h).second) {
        Object e;
        if (!open(h, e))
            break;
        // Vertices, attributes and their SEQEND follow their owner in the chain; the owner
        // writes them.
        const bool owned = (e.type >= kVertex2d && e.type <= kVertexPfaceFace) ||
                           e.type == kAttrib || e.type == kSeqend;
        if (!owned)
            handles.push_back(h);
        if (h == info.last)
            break;
        h = e.noLinks ? nextInMap(h) : e.next;
    }
    return handles;
}

// The entity after h in the object map: where an entity has no links, the next one follows
// it there.
uint64_t Decoder::nextInMap(uint64_t h) {
    if (m_mapIndex.empty()) {
        m_mapIndex.reserve(m_handles.size());
        for (size_t i = 0; i < m_handles.size(); ++i)
            m_mapIndex.emplace(m_handles[i], i);
    }
    const auto at = m_mapIndex.find(h);
    if (at == m_mapIndex.end())
        return 0;
    for (size_t i = at->second + 1; i < m_handles.size(); ++i) {
        Object n;
        if (openAt(m_offsets[m_handles[i]], n) && n.entity)
            return m_handles[i];
    }
    return 0;
}

void Decoder::writeOwnedEntities(const std::vector<uint64_t>& handles, bool paperSpace) {
    m_viewportsInBlock = 0;
    for (const uint64_t h : handles)
        writeEntity(h, paperSpace);
}

bool Decoder::writeEntity(uint64_t handle, bool paperSpace) {
    if (m_out.over() || !m_written.insert(handle).second)
        return false;
    Object o;
    if (!open(handle, o) || !o.entity)
        return false;
    ObjectWriter w(*this, o);
    w.paperSpace = paperSpace;
    w.entity();
    writeXData(o);
    checkDecoded(o);
    for (const uint64_t child : w.children) {
        if (writeEntity(child, paperSpace) || child != w.seqendHandle)
            continue;
        // R13 files can leave the SEQEND that closes the list out of the file; the DXF has one.
        m_out.text(0, "SEQEND");
        m_out.handle(5, child);
        m_out.handle(330, handle);
        m_out.text(100, "AcDbEntity");
        if (paperSpace)
            m_out.integer(67, 1);
        m_out.text(8, o.layer ? nameOf(o.layer) : std::string("0"));
    }
    return true;
}

void Decoder::writeBlocks() {
    m_out.text(0, "SECTION");
    m_out.text(2, "BLOCKS");
    Object control;
    std::vector<uint64_t> records;
    if (open(m_refs.blockControl, control)) {
        const int32_t count = control.dat.BL();
        for (int32_t i = 0; i < count && !control.hdl.overrun(); ++i)
            records.push_back(control.hdl.ref(control.handle));
    }
    std::erase(records, m_refs.modelSpace);
    std::erase(records, m_refs.paperSpace);
    records.insert(records.begin(), {m_refs.modelSpace, m_refs.paperSpace});
    std::unordered_set<uint64_t> done;
    for (const uint64_t record : records) {
        // A block named twice in the table is one block.
        if (!done.insert(record).second)
            continue;
        Object o;
        if (!open(record, o) || o.type != kBlockHeader)
            continue;
        // R13 and R14 have one paper space; their DXF files leave the others out.
        if (r13_14() && record != m_refs.paperSpace && m_paperBlocks.count(record))
            continue;
        const BlockRecordInfo info = ObjectWriter(*this, o).blockRecord();
        const bool paper =
            info.name.size() >= 12 &&
            std::equal(info.name.begin(), info.name.begin() + 12, "*Paper_Space",
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); });
        if (paper)
            m_paperBlocks.insert(record);
        Object block;
        if (open(info.block, block)) {
            m_written.insert(block.handle);
            ObjectWriter w(*this, block);
            w.paperSpace = paper;
            w.block(info);
            writeXData(block);
        }
        if (record != m_refs.modelSpace && record != m_refs.paperSpace)
            writeOwnedEntities(blockEntities(record), paper);
        Object end;
        if (open(info.endBlock, end)) {
            m_written.insert(end.handle);
            writeEntityCommon(end, "ENDBLK", paper);
            m_out.text(100, "AcDbBlockEnd");
            writeXData(end);
        }
    }
    m_out.text(0, "ENDSEC");
}

void Decoder::writeEntities() {
    m_out.text(0, "SECTION");
    m_out.text(2, "ENTITIES");
    writeOwnedEntities(blockEntities(m_refs.modelSpace), false);
    writeOwnedEntities(blockEntities(m_refs.paperSpace), true);
    m_out.text(0, "ENDSEC");
}

// The schemas and records of the data storage: DXF files carry them in a section of their
// own (ACDSDATA), not as the objects they are in the DWG file. And an R13/R14 file's layouts.
void Decoder::skipDataStorage() {
    auto entries = [this](uint64_t handle) {
        Object o;
        if (!open(handle, o))
            return std::vector<std::pair<std::string, uint64_t>>();
        return ObjectWriter(*this, o).dictionaryEntries();
    };
    for (const auto& [name, handle] : entries(m_refs.namedObjects)) {
        // R13 and R14 have no layouts: their DXF files leave out what later versions keep.
        if (name == "ACAD_LAYOUT" && r13_14()) {
            m_written.insert(handle);
            for (const auto& item : entries(handle))
                m_written.insert(item.second);
        }
        if (name != "AcDsDecomposeData")
            continue;
        for (const auto& [storeName, store] : entries(handle)) {
            if (storeName != "AcDsRecords" && storeName != "AcDsSchemas")
                continue;
            for (const auto& item : entries(store))
                m_written.insert(item.second);
        }
    }
}

void Decoder::writeObjects() {
    m_out.text(0, "SECTION");
    m_out.text(2, "OBJECTS");
    skipDataStorage();
    auto write = [this](uint64_t handle) {
        if (m_out.over() || m_written.count(handle) || m_bad.count(handle))
            return;
        Object o;
        if (!open(handle, o) || o.entity)
            return;
        switch (o.type) {
            case kBlockControl:
            case kBlockHeader:
            case kLayerControl:
            case kLayer:
            case kStyleControl:
            case kStyle:
            case kLtypeControl:
            case kLtype:
            case kViewControl:
            case kView:
            case kUcsControl:
            case kUcs:
            case kVportControl:
            case kVport:
            case kAppidControl:
            case kAppid:
            case kDimstyleControl:
            case kDimstyle:
            case kVpEntControl:
            case kVpEnt:
            case kDummy:
            case kLongTransaction:
            case kVbaProject:
                return;
            default:
                break;
        }
        m_written.insert(handle);
        if (ObjectWriter(*this, o).object())
            writeXData(o);
        checkDecoded(o);
    };
    write(m_refs.namedObjects);
    std::vector<uint64_t> sorted = m_handles;
    std::sort(sorted.begin(), sorted.end());
    for (const uint64_t h : sorted)
        write(h);
    m_out.text(0, "ENDSEC");
}

}  // namespace cad::dwg
