#pragma once

// Turns the sections of a DWG file into the groups of the same drawing's DXF file: the header
// variables, the classes, the tables, the blocks with their entities, the model and paper
// space entities and the objects, each object decoded from its bit fields into the groups the
// DXF file holds for it.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QString>

#include "cadeditor/formats/dwg/BitReader.h"
#include "cadeditor/formats/dwg/GroupBuffer.h"
#include "cadeditor/formats/dwg/Layout.h"

namespace cad::dwg {

class TextDecoder;

struct ClassInfo {
    int number = 0;
    int proxyFlags = 0;
    std::string appName, cppName, dxfName;
    bool zombie = false;
    bool entity = false;
    int32_t instances = 0;
};

// One object opened for decoding: its three streams and the data every object and entity
// begins with.
struct Object {
    uint64_t handle = 0;
    int type = 0;
    size_t offset = 0;  // of its size field in the objects section
    BitReader dat, str, hdl;
    size_t handleStart = 0;  // bit where the handle stream begins (0 when unknown)
    bool entity = false;

    uint32_t reactorCount = 0;
    size_t reactorPos = 0;  // in hdl
    uint64_t owner = 0, xdic = 0;
    bool hasXdic = false;
    size_t eedPos = 0;  // in dat
    bool hasEed = false;

    // entity only
    int entMode = 0;
    int color = 256;
    int64_t rgb = -1;
    int64_t transparency = -1;
    std::string colorName;
    double ltScale = 1.0;
    int ltFlags = 0, plotFlags = 0, materialFlags = 0;
    bool invisible = false;
    int lineweight = -1;
    bool noLinks = true;
    uint64_t layer = 0, ltype = 0, plotStyle = 0, material = 0, prev = 0, next = 0;
    bool hasGraphics = false;
    size_t graphicsPos = 0, graphicsSize = 0;  // bytes, in dat
};

class Decoder {
public:
    Decoder(const Layout& layout, GroupBuffer& out);
    ~Decoder();
    bool run(QString* reason);

    // Where the last failure happened, for the member's message.
    QString where() const { return m_where; }
    // Solids, regions and bodies whose geometry lies where the reader does not read it.
    int unreadGeometry() const { return m_unreadGeometry; }

private:
    friend class ObjectWriter;
    friend class HeaderReader;

    bool fail(const QString& why) {
        if (m_reason.isEmpty())
            m_reason = why;
        return false;
    }
    bool r13_14() const { return m_layout.version <= Version::R14; }
    bool r2000() const { return m_layout.version >= Version::R2000; }
    bool r2004() const { return m_layout.version >= Version::R2004; }
    bool r2007() const { return m_layout.version >= Version::R2007; }
    bool r2010() const { return m_layout.version >= Version::R2010; }
    bool r2013() const { return m_layout.version >= Version::R2013; }
    bool r2018() const { return m_layout.version >= Version::R2018; }

    // Sections.
    bool readObjectMap();
    bool checkObjects();
    bool readClasses();
    bool readHeader();
    void writeClasses();
    void namePaperBlocks();
    void writeTables();
    void writeBlocks();
    void writeEntities();
    void writeObjects();
    void skipDataStorage();

    // Objects.
    bool open(uint64_t handle, Object& o);
    bool openAt(size_t offset, Object& o);
    void readEntityCommon(Object& o);
    void readEntityHandles(Object& o);
    std::string text(BitReader& r);
    // A text of the object: in its data stream before 2007, in its string stream after.
    std::string text(Object& o) { return text(r2007() ? o.str : o.dat); }
    std::string_view typeName(int type) const;
    bool isEntityType(int type) const;
    const ClassInfo* classOf(int type) const;
    // The name of a table entry or block (first text of its data), cached.
    const std::string& nameOf(uint64_t handle);

    // Writing.
    void writeObject(uint64_t handle);
    void writeOwnedEntities(const std::vector<uint64_t>& handles, bool paperSpace);
    bool writeEntity(uint64_t handle, bool paperSpace);
    std::vector<uint64_t> blockEntities(uint64_t blockRecord);
    uint64_t nextInMap(uint64_t handle);
    void writeCommon(Object& o, std::string_view name, int handleCode = 5);
    void writeEntityCommon(Object& o, std::string_view name, bool paperSpaceFlag);
    void writeXData(Object& o);
    void checkDecoded(const Object& o);

    const Layout& m_layout;
    GroupBuffer& m_out;
    QString m_reason;
    QString m_where;
    std::unique_ptr<TextDecoder> m_text;

    std::unordered_map<uint64_t, uint32_t> m_offsets;  // handle -> offset in objects
    std::vector<uint64_t> m_handles;                   // in the map's order
    std::unordered_map<uint64_t, size_t> m_mapIndex;   // handle -> its place in m_handles
    std::vector<ClassInfo> m_classes;
    std::unordered_map<uint64_t, std::string> m_names;
    std::unordered_set<uint64_t> m_written;
    std::unordered_set<uint64_t> m_bad;  // objects whose size or CRC is wrong
    // R13 to 2000: the entities walked in blocks' chains, and the children (vertices,
    // attributes) walked in their owners' lists.
    std::unordered_set<uint64_t> m_blockChained, m_ownedChained;

    // From the header.
    struct HeaderRefs {
        uint64_t blockControl = 0, layerControl = 0, styleControl = 0, ltypeControl = 0,
                 viewControl = 0, ucsControl = 0, vportControl = 0, appidControl = 0,
                 dimstyleControl = 0, vpEntControl = 0;
        uint64_t namedObjects = 0, layouts = 0;
        uint64_t modelSpace = 0, paperSpace = 0;
        uint64_t handseed = 0;
    } m_refs;
    uint64_t m_activePaperBlock = 0;
    // Viewports of the block being written so far: a layout's first is its sheet (DXF 69 1).
    int m_viewportsInBlock = 0;
    std::unordered_set<uint64_t> m_paperBlocks;
    std::string m_scratch;
    int m_unreadGeometry = 0;
};

}  // namespace cad::dwg
