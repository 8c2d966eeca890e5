// 2007 files: a Reed-Solomon coded, compressed file header at 0x80 points at the page map
// (where each page lies, from 0x480 on) and the section map (which pages make up each
// section). System pages (the two maps) are coded in 239-byte blocks and repeated as many
// times as the header's factor says; data pages in 251-byte blocks; the blocks of a page are
// interleaved byte by byte. Every block's parity is checked before its bytes are used.

#include <cstring>
#include <unordered_map>

#include "cadeditor/formats/dwg/Checks.h"
#include "cadeditor/formats/dwg/Layout.h"

namespace cad::dwg {

namespace {

const char* kHead = "DWG 파일 머리(file header)";
const char* kPageMap = "페이지 맵(page map)";
const char* kSectionMap = "구역 맵(section map)";

constexpr size_t kPagesStart = 0x480;

uint64_t le64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The fields of the decompressed file header that the reader uses, by their index among
// its 34 eight-byte values.
enum HeadField {
    kPagesMapCorrection = 3,
    kPagesMapOffset = 7,
    kPagesMapSizeCompressed = 10,
    kPagesMapSizeUncompressed = 11,
    kSectionsMapSizeCompressed = 22,
    kSectionsMapId = 24,
    kSectionsMapSizeUncompressed = 25,
    kSectionsMapCorrection = 27,
};

struct Page {
    uint64_t address = 0, size = 0;
};

struct SectionPage {
    uint64_t offset = 0, id = 0, size = 0, compressed = 0;
};

struct SectionInfo {
    uint64_t size = 0, maxSize = 0, encrypted = 0, encoding = 0;
    std::vector<SectionPage> pages;
};

class Reader : public PagedReader {
public:
    using PagedReader::PagedReader;
    bool run();

private:
    // Checks the blocks of count * 255 bytes at address, coded with k data bytes each, and
    // gathers their data bytes in order.
    bool blocks(uint64_t address, uint64_t count, int k, unsigned polynomial, const char* name,
                std::vector<uint8_t>& data);
    // Decompresses (or copies, when it is not smaller) compressed bytes into out of size
    // bytes.
    bool expand(const uint8_t* src, uint64_t compressed, uint64_t size, const char* name,
                uint8_t* out);
    bool header();
    bool systemPage(uint64_t address, uint64_t compressed, uint64_t size, uint64_t factor,
                    const char* name, std::vector<uint8_t>& out);
    bool readPageMap();
    bool readSectionMap();
    bool section(const char* name, Bytes& out, bool required) override;

    uint64_t m_head[34] = {};
    std::unordered_map<uint64_t, Page> m_pages;
    std::unordered_map<std::string, SectionInfo> m_sections;
};

bool Reader::blocks(uint64_t address, uint64_t count, int k, unsigned polynomial, const char* name,
                    std::vector<uint8_t>& data) {
    if (count == 0 || address > m_size || (m_size - address) / 255 < count)
        return fail(badSize(name));
    const uint8_t* raw = m_file + address;
    data.resize(size_t(count) * size_t(k));
    uint8_t block[255];
    for (uint64_t b = 0; b < count; ++b) {
        for (size_t j = 0; j < 255; ++j)
            block[j] = raw[j * count + b];
        if (!reedSolomonValid(block, 255 - k, polynomial) && !m_layout.ignoreChecks)
            return fail(badCrc(name));
        std::memcpy(data.data() + b * size_t(k), block, size_t(k));
    }
    return true;
}

bool Reader::expand(const uint8_t* src, uint64_t compressed, uint64_t size, const char* name,
                    uint8_t* out) {
    if (compressed >= size) {
        std::memcpy(out, src, size_t(size));
        return true;
    }
    size_t written = 0;
    if (!decompressR2007(src, size_t(compressed), out, size_t(size), &written) || written != size)
        return fail(damaged(name));
    return true;
}

bool Reader::header() {
    // Three interleaved blocks of 239 data bytes each: a check value, a key, the compressed
    // data's check value, its length (negative: stored as it is) and a second length, then
    // the data.
    std::vector<uint8_t> data;
    if (m_size < 0x80 + 0x3D8)
        return fail(badSize(kHead));
    if (!blocks(0x80, 3, 239, 0x169, kHead, data))
        return false;
    const int32_t length = int32_t(uint32_t(data[24]) | (uint32_t(data[25]) << 8) |
                                   (uint32_t(data[26]) << 16) | (uint32_t(data[27]) << 24));
    const uint64_t stored = length < 0 ? uint64_t(-int64_t(length)) : uint64_t(length);
    if (stored > data.size() - 32)
        return fail(badSize(kHead));
    uint8_t head[sizeof m_head];
    if (length < 0) {
        if (stored < sizeof head)
            return fail(badSize(kHead));
        std::memcpy(head, data.data() + 32, sizeof head);
    } else if (!expand(data.data() + 32, stored, sizeof head, kHead, head)) {
        return false;
    }
    for (size_t i = 0; i < 34; ++i)
        m_head[i] = le64(head + 8 * i);
    return true;
}

bool Reader::systemPage(uint64_t address, uint64_t compressed, uint64_t size, uint64_t factor,
                        const char* name, std::vector<uint8_t>& out) {
    if (compressed == 0 || compressed > m_size || factor == 0 || factor > 64)
        return fail(badSize(name));
    if (!m_layout.spendExpanded(size))
        return fail(overBudget(name));
    // The compressed bytes, padded to eight, repeated factor times, in blocks of 239.
    const uint64_t padded = (compressed + 7) & ~uint64_t(7);
    const uint64_t count = (padded * factor + 238) / 239;
    std::vector<uint8_t> data;
    if (!blocks(address, count, 239, 0x169, name, data))
        return false;
    out.assign(size_t(size), 0);
    return expand(data.data(), compressed, size, name, out.data());
}

bool Reader::readPageMap() {
    std::vector<uint8_t> map;
    if (m_head[kPagesMapOffset] > m_size ||
        !systemPage(kPagesStart + m_head[kPagesMapOffset], m_head[kPagesMapSizeCompressed],
                    m_head[kPagesMapSizeUncompressed], m_head[kPagesMapCorrection], kPageMap, map))
        return false;
    // (size, id) pairs of the pages in the order they lie in the file.
    uint64_t at = kPagesStart;
    for (size_t i = 0; i + 16 <= map.size(); i += 16) {
        const uint64_t size = le64(map.data() + i);
        const int64_t id = int64_t(le64(map.data() + i + 8));
        if (size > m_size || at > m_size)
            return fail(badSize(kPageMap));
        if (id > 0)
            m_pages[uint64_t(id)] = {at, size};
        at += size;
    }
    return true;
}

bool Reader::readSectionMap() {
    const auto page = m_pages.find(m_head[kSectionsMapId]);
    if (page == m_pages.end())
        return fail(damaged(kSectionMap));
    std::vector<uint8_t> map;
    if (!systemPage(page->second.address, m_head[kSectionsMapSizeCompressed],
                    m_head[kSectionsMapSizeUncompressed], m_head[kSectionsMapCorrection],
                    kSectionMap, map))
        return false;
    // Each section: size, page size, encryption, hash, name length, an unknown value,
    // encoding, page count, its name (UTF-16), then per page its offset in the section, its
    // size, id, data size, compressed size, checksum and CRC.
    size_t i = 0;
    while (map.size() - i >= 64) {
        const uint8_t* d = map.data() + i;
        SectionInfo info;
        info.size = le64(d);
        info.maxSize = le64(d + 8);
        info.encrypted = le64(d + 16);
        const uint64_t nameBytes = le64(d + 32);
        info.encoding = le64(d + 48);
        const uint64_t pageCount = le64(d + 56);
        i += 64;
        if (nameBytes > map.size() - i || nameBytes % 2)
            return fail(badSize(kSectionMap));
        std::string name;
        for (size_t k = 0; k + 1 < nameBytes; k += 2) {
            const uint16_t unit = uint16_t(map[i + k] | (map[i + k + 1] << 8));
            if (unit == 0)
                break;
            name += unit < 0x80 ? char(unit) : '?';
        }
        i += size_t(nameBytes);
        if (pageCount > (map.size() - i) / 56)
            return fail(badSize(kSectionMap));
        for (uint64_t k = 0; k < pageCount; ++k, i += 56) {
            const uint8_t* p = map.data() + i;
            info.pages.push_back({le64(p), le64(p + 16), le64(p + 24), le64(p + 32)});
        }
        if (!name.empty())
            m_sections[name] = std::move(info);
    }
    return true;
}

bool Reader::section(const char* name, Bytes& out, bool required) {
    const auto found = m_sections.find(name);
    if (found == m_sections.end()) {
        if (required)
            return fail(QStringLiteral("%1 구역이 없습니다").arg(QLatin1String(name)));
        return true;
    }
    const SectionInfo& info = found->second;
    if (info.encrypted == 1)
        return fail(QStringLiteral("암호로 보호된 도면입니다"));
    if (info.encoding != 1 && info.encoding != 4)
        return fail(badSize(name));
    if (!m_layout.spendExpanded(info.size))
        return fail(overBudget(name));
    std::vector<uint8_t> data(size_t(info.size), 0);
    std::vector<uint8_t> coded;
    // Distinct pages of the file, each giving its own part of the section: what they read is
    // at most the file, what they give at most the section. A map that names one page many
    // times would cost time out of proportion.
    uint64_t read = 0, given = 0;
    for (const SectionPage& sp : info.pages) {
        const auto page = m_pages.find(sp.id);
        if (page == m_pages.end())
            return fail(damaged(name));
        const uint64_t address = page->second.address;
        if (sp.offset > info.size || sp.size > info.size - sp.offset || address > m_size ||
            sp.compressed > m_size)
            return fail(badSize(name));
        const uint8_t* src = m_file + address;
        given += sp.size;
        if (info.encoding == 4) {
            // Interleaved blocks of 251 data bytes over the compressed bytes padded to eight.
            const uint64_t padded = (sp.compressed + 7) & ~uint64_t(7);
            read += (padded + 250) / 251 * 255;
            if (read > m_size || given > info.size)
                return fail(badSize(name));
            if (!blocks(address, (padded + 250) / 251, 251, 0x11D, name, coded))
                return false;
            src = coded.data();
        } else {
            read += sp.compressed;
            if (sp.compressed > m_size - address || read > m_size || given > info.size)
                return fail(badSize(name));
        }
        if (sp.size && !expand(src, sp.compressed, sp.size, name, data.data() + sp.offset))
            return false;
    }
    m_layout.storage.push_back(std::move(data));
    out = {m_layout.storage.back().data(), m_layout.storage.back().size()};
    return true;
}

bool Reader::run() {
    m_layout.codePage = m_file[0x13] | (m_file[0x14] << 8);
    const uint32_t security = uint32_t(m_file[0x18]) | (uint32_t(m_file[0x19]) << 8) |
                              (uint32_t(m_file[0x1A]) << 16) | (uint32_t(m_file[0x1B]) << 24);
    if (security & 3)
        return fail(QStringLiteral("암호로 보호된 도면입니다"));
    if (!header() || !readPageMap() || !readSectionMap())
        return false;
    return readSections();
}

}  // namespace

bool readLayoutR2007(std::string_view bytes, Layout& layout, QString* reason) {
    return Reader(bytes, layout, reason).run();
}

}  // namespace cad::dwg
