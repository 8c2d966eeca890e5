// R13, R14 and 2000 files: a file header with section locators, then the sections as byte
// ranges of the file, each between sentinels and closed by a CRC.

#include <cstring>

#include "cadeditor/formats/dwg/Checks.h"
#include "cadeditor/formats/dwg/Layout.h"

namespace cad::dwg {

namespace {

const uint8_t kFileSentinel[16] = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                   0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
const uint8_t kPreviewStart[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                   0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};

}  // namespace

// A const at namespace scope is local to its source file by default; extern lets readLayout() use
// the sentinel for every version.
extern const uint8_t kHeaderStart[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                         0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
extern const uint8_t kClassesStart[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                          0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

namespace {

// Reads low byte first, so neither alignment nor the host's byte order matters. The caller must
// have checked that four bytes are there.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

bool sentinelSection(const uint8_t* file, size_t fileSize, size_t at, size_t size,
                     const uint8_t* sentinel, const char* name, bool hiSize, bool ignoreCrc,
                     Bytes& out, QString* reason) {
    // 16 bytes of sentinel and one or two 4-byte size words; the + 2 in the checks below is the
    // closing CRC.
    const size_t head = hiSize ? 24 : 20;
    // The order matters: at is compared first, so that fileSize - at cannot wrap.
    if (at > fileSize || size > fileSize - at || size < head + 2) {
        *reason = badSize(name);
        return false;
    }
    const uint8_t* p = file + at;
    if (std::memcmp(p, sentinel, 16) != 0) {
        *reason = damaged(name);
        return false;
    }
    const uint32_t dataSize = le32(p + 16);
    if (dataSize > size - (head + 2)) {
        *reason = badSize(name);
        return false;
    }
    const uint16_t stored = uint16_t(p[head + dataSize] | (p[head + 1 + dataSize] << 8));
    // The CRC covers the size words and the data but not the sentinel. With one size word and
    // dataSize 100, it runs over 104 bytes from p + 16 and is compared with the two bytes at
    // p[120].
    if (crc16(p + 16, head - 16 + dataSize, 0xC0C1) != stored && !ignoreCrc) {
        *reason = badCrc(name);
        return false;
    }
    // Ends right after the CRC, so a longer range given by the caller is cut to what was checked.
    out = {p, head + dataSize + 2};
    return true;
}

bool readLayoutR13(std::string_view bytes, Layout& layout, QString* reason) {
    const auto* file = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    const char* kHead = "DWG 파일 머리(file header)";
    layout.codePage = file[0x13] | (file[0x14] << 8);
    const uint32_t records = le32(file + 0x15);
    // The cap of 16 is tested before the multiplication, which therefore cannot overflow. Even 16
    // records end at 25 + 144 + 18 = 187 bytes.
    if (records < 3 || records > 16 || 0x19 + records * 9 + 2 + 16 > size) {
        *reason = badSize(kHead);
        return false;
    }
    const size_t end = 0x19 + records * 9;
    uint16_t crc = crc16(file, end, 0);
    static const uint16_t kXor[] = {0, 0, 0, 0xA598, 0x8101, 0x3CC4, 0x8461};
    // The stored CRC is altered by a constant chosen by the record count: 0xA598 for 3 records,
    // 0x3CC4 for 5. From 7 records on it is compared as computed.
    if (records < std::size(kXor))
        crc ^= kXor[records];
    if (crc != uint16_t(file[end] | (file[end + 1] << 8)) && !layout.ignoreChecks) {
        *reason = badCrc(kHead);
        return false;
    }
    if (std::memcmp(file + end + 2, kFileSentinel, 16) != 0) {
        *reason = damaged(kHead);
        return false;
    }
    struct Locator {
        uint32_t at = 0, size = 0;
    } locators[6];
    for (uint32_t i = 0; i < records; ++i) {
        const uint8_t* r = file + 0x19 + i * 9;
        // A record carries its own number, so file order does not matter. Numbers from 6 up are
        // skipped, a repeated number keeps the last record, and an absent one stays at offset and
        // size 0.
        if (r[0] < 6)
            locators[r[0]] = {le32(r + 1), le32(r + 5)};
    }
    // sentinelSection() later sees only these pointers and sizes, not the file, so the ranges must
    // be proved here. An empty one passes and is refused there.
    for (int i = 0; i < 2; ++i) {
        if (locators[i].at > size || locators[i].size > size - locators[i].at) {
            *reason = badSize(i ? "AcDb:Classes" : "AcDb:Header");
            return false;
        }
    }
    // The preview image: a file cut short before its end is refused, as one cut in a section.
    const uint32_t preview = le32(file + 0x0D);
    // At least 20 bytes must remain for the sentinel and the length word. An offset that does not
    // lead to the sentinel is ignored, not refused.
    if (preview > 0 && preview < size && size - preview >= 20 &&
        std::memcmp(file + preview, kPreviewStart, 16) == 0) {
        // Summed in 64 bits, since a large length would wrap in 32. A preview at 512 with length
        // 1000 must end by 512 + 20 + 1000 + 16 = 1548.
        const uint64_t end = uint64_t(preview) + 20 + le32(file + preview + 16) + 16;
        if (end > size) {
            *reason = badSize("미리보기(preview)");
            return false;
        }
    }
    layout.header = {file + locators[0].at, locators[0].size};
    layout.classes = {file + locators[1].at, locators[1].size};
    const Locator handles = locators[2];
    // An absent handles record has size 0 and so fails here too.
    if (handles.at > size || handles.size > size - handles.at || handles.size < 4) {
        *reason = badSize("AcDb:Handles");
        return false;
    }
    layout.handles = {file + handles.at, handles.size};
    // Objects are addressed by their offset in the file.
    layout.objects = {file, size};
    // Optional, like the section after it: a range that does not fit leaves the Bytes empty and
    // the open goes on.
    if (records > 4 && locators[4].size >= 4 && locators[4].at <= size &&
        locators[4].size <= size - locators[4].at)
        layout.templ = {file + locators[4].at, locators[4].size};
    if (records > 5 && locators[5].size && locators[5].at <= size &&
        locators[5].size <= size - locators[5].at)
        layout.auxHeader = {file + locators[5].at, locators[5].size};
    return true;
}

}  // namespace cad::dwg
