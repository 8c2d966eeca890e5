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

// What one open may spend, each a fixed multiple of the file's size plus a fixed allowance, so
// that a small file cannot ask for memory out of proportion to it: the bytes its sections and
// maps decompress to, and the bytes its decoded groups hold (GroupBuffer). The drawings of
// the folder bench_cad_dwg measures spend at most a twentieth of either (a small file's maps
// decompress to 10 times it, a large one's sections to 3; groups hold 5 to 24 times it).
struct DecodeBudget {
    static constexpr uint64_t kExpandedPerByte = 16, kExpandedAllowance = uint64_t(16) << 20;
    static constexpr uint64_t kGroupsPerByte = 64, kGroupsAllowance = uint64_t(64) << 20;
    static uint64_t expanded(uint64_t fileSize) {
        return kExpandedPerByte * fileSize + kExpandedAllowance;
    }
    static uint64_t groups(uint64_t fileSize) {
        return kGroupsPerByte * fileSize + kGroupsAllowance;
    }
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
    // Of DecodeBudget::expanded(): what the pages and maps still may decompress to.
    uint64_t expandedLeft = 0;
    // Takes size from expandedLeft; false (and nothing taken) when it is not there.
    bool spendExpanded(uint64_t size) {
        if (size > expandedLeft)
            return false;
        expandedLeft -= size;
        return true;
    }
};

// Fills layout from the file's bytes (which must outlive it); on failure *reason says why,
// naming the section that failed.
bool readLayout(std::string_view file, Layout& layout, QString* reason);

// The three readers behind readLayout(), one per family of the format.
bool readLayoutR13(std::string_view file, Layout& layout, QString* reason);
bool readLayoutR2004(std::string_view file, Layout& layout, QString* reason);
bool readLayoutR2007(std::string_view file, Layout& layout, QString* reason);

// What the 2004 and 2007 readers share: the file, the layout they fill, the failure's reason
// and the sections they read, each by name through its reader's section().
class PagedReader {
public:
    PagedReader(std::string_view bytes, Layout& layout, QString* reason)
        : m_file(reinterpret_cast<const uint8_t*>(bytes.data())),
          m_size(bytes.size()),
          m_layout(layout),
          m_reason(reason) {}
    virtual ~PagedReader() = default;

protected:
    bool fail(const QString& why) {
        *m_reason = why;
        return false;
    }
    // The named section's bytes into out; a section that is not there fails when required.
    virtual bool section(const char* name, Bytes& out, bool required) = 0;
    // The sections the drawing needs, then those it can do without (left empty when missing
    // or unreadable).
    bool readSections();

    const uint8_t* m_file;
    size_t m_size;
    Layout& m_layout;
    QString* m_reason;
};

// The sentences of a section that failed its checks.
QString badCrc(const char* section);
QString badSize(const char* section);
QString damaged(const char* section);
// A section that would decompress to more than the file's budget.
QString overBudget(const char* section);
// Groups that would hold more than the file's budget.
QString groupsOverBudget();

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
