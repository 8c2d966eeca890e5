#pragma once

// What a drawing file holds beyond the document's own tables and entities, kept as it was read
// so that a save gives it back: header variables, classes, the heads and entries of the tables
// the document does not interpret, objects, and sections of unknown names.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "cadeditor/document/RawGroups.h"

namespace cad {

struct HeaderVariable {
    std::string name;  // "$ACADVER"
    RawGroups groups;  // the groups behind its 9
};

// A table's head (0 TABLE, 2 name, its handle and counts) and, for the tables the document
// does not interpret (VPORT, VIEW, UCS, APPID, DIMSTYLE, ...), its entries.
struct RawTable {
    std::string name;  // "LAYER"
    RawRecord head;
    std::vector<RawRecord> entries;
    bool interpreted = false;  // LTYPE, LAYER, STYLE, BLOCK_RECORD: the entries are the document's
};

struct RawSection {
    std::string name;
    std::vector<RawRecord> records;
};

struct FileRecords {
    // How the texts of every kept group are encoded: the file's code page, or UTF-8.
    std::string codePage = "ANSI_1252";
    bool utf8 = false;

    std::vector<HeaderVariable> header;
    std::vector<RawRecord> classes;
    std::vector<RawTable> tables;  // in file order
    std::vector<RawRecord> objects;
    std::vector<RawSection> otherSections;  // THUMBNAILIMAGE, ACDSDATA, ...
    bool hasClasses = false, hasObjects = false;
    uint64_t highestHandle = 0;  // of every handle the file named
    uint64_t nextHandle = 0;     // set on saving: the first handle no record holds

    const HeaderVariable* headerVariable(std::string_view name) const {
        for (const HeaderVariable& v : header)
            if (v.name == name)
                return &v;
        return nullptr;
    }

    // The object of a handle, or null: through an index made on first use, and made again
    // when the objects have changed under it (drawing a style's entities asks for every one).
    const RawRecord* object(uint64_t handle) const {
        if (handle == 0)
            return nullptr;
        auto at = [&]() -> const RawRecord* {
            auto it = objectIndex.find(handle);
            return it != objectIndex.end() && it->second < objects.size() &&
                           objects[it->second].handle == handle
                       ? &objects[it->second]
                       : nullptr;
        };
        if (const RawRecord* found = at())
            return found;
        if (objectIndexSize == objects.size())
            return nullptr;
        objectIndex.clear();
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i].handle != 0)
                objectIndex.emplace(objects[i].handle, i);
        objectIndexSize = objects.size();
        return at();
    }
    mutable std::unordered_map<uint64_t, size_t> objectIndex;
    mutable size_t objectIndexSize = static_cast<size_t>(-1);
};

}  // namespace cad
