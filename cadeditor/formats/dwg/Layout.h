#pragma once

// Where a DWG file keeps its sections. R13 to 2000 files hold them as plain byte ranges
// found through the locators after the file header; 2004 and later files hold them in
// compressed pages found through the page and section maps (2007 also Reed-Solomon coded).
// readLayout() checks every size, CRC and checksum on the way and leaves the sections as
// contiguous bytes, with the objects addressed as the object map addresses them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace cad::dwg {

enum class Version { R13, R14, R2000, R2004, R2007, R2010, R2013, R2018 };

struct Bytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

struct Layout {
    // Set by the fuzz target and the bad-input tests only: decode past failed checksums, so
    // that damaged bytes reach the decoders behind them.
    bool ignoreChecks = false;
    Version version = Version::R2000;
    std::string versionTag;  // "AC1015"
    int maintenance = 0;
    int codePage = 30;
    Bytes header, classes, handles, objects;
    Bytes auxHeader, templ;  // may be empty
    // Pages decompressed from a 2004+ file; the Bytes above point into these or into the file.
    std::vector<std::vector<uint8_t>> storage;
};

// Fills layout from the file's bytes (which must outlive it); on failure *reason says why,
// naming the section that failed.
bool readLayout(std::string_view file, Layout& layout, QString* reason);

// The three readers behind readLayout(), one per family of the format.
bool readLayoutR13(std::string_view file, Layout& layout, QString* reason);
bool readLayoutR2004(std::string_view file, Layout& layout, QString* reason);
bool readLayoutR2007(std::string_view file, Layout& layout, QString* reason);

// The sentences of a section that failed its checks.
QString badCrc(const char* section);
QString badSize(const char* section);
QString damaged(const char* section);

// The decompressors of 2004+ pages; false when the data does not decode within outSize.
bool decompressR2004(const uint8_t* src, size_t srcSize, uint8_t* out, size_t outSize,
                     size_t* written);
bool decompressR2007(const uint8_t* src, size_t srcSize, uint8_t* out, size_t outSize,
                     size_t* written);

}  // namespace cad::dwg

namespace cad::dwg {

extern const uint8_t kHeaderStart[16];
extern const uint8_t kClassesStart[16];

// A section between a start sentinel and a CRC (header, classes) at [at, at+size) of buf:
// checked, and out set to it from the sentinel on. hiSize: a second size word follows the
// first (2010 on).
bool sentinelSection(const uint8_t* buf, size_t bufSize, size_t at, size_t size,
                     const uint8_t* sentinel, const char* name, bool hiSize, bool ignoreCrc,
                     Bytes& out, QString* reason);

}  // namespace cad::dwg
