// 2004, 2010, 2013 and 2018 files: an encrypted file header points at the page map (where each
// page lies) and the section map (which pages make up each section); section pages are
// compressed and carry a header of their own, masked with their address.

#include <cstring>
#include <unordered_map>

#include "cadeditor/formats/dwg/Checks.h"
#include "cadeditor/formats/dwg/Layout.h"

namespace cad::dwg {

namespace {

constexpr uint32_t kPageMapType = 0x41630E3B;
constexpr uint32_t kSectionMapType = 0x4163003B;
constexpr uint32_t kDataPageType = 0x4163043B;
const char* kHead = "DWG 파일 머리(file header)";
const char* kPageMap = "페이지 맵(page map)";
const char* kSectionMap = "구역 맵(section map)";

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t le64(const uint8_t* p) {
    return le32(p) | (uint64_t(le32(p + 4)) << 32);
}

struct Page {
    uint64_t address = 0;
    uint32_t size = 0;
};

struct SectionPage {
    uint32_t number = 0, dataSize = 0;
    uint64_t start = 0;
};

struct SectionInfo {
    uint64_t size = 0;
    uint32_t maxSize = 0, compressed = 0, id = 0, encrypted = 0;
    std::vector<SectionPage> pages;
};

class Reader : public PagedReader {
public:
    using PagedReader::PagedReader;
    bool run();

private:
    // A system page (page map, section map) at address: 20 bytes of header, then its
    // compressed data, checked and decompressed into out.
    bool systemPage(uint64_t address, uint32_t type, const char* name, std::vector<uint8_t>& out);
    bool readPageMap(uint64_t address, uint32_t mapId);
    bool readSectionMap(uint32_t id);
    bool section(const char* name, Bytes& out, bool required) override;

    std::unordered_map<uint32_t, Page> m_pages;
    std::unordered_map<std::string, SectionInfo> m_sections;
};

bool Reader::systemPage(uint64_t address, uint32_t type, const char* name,
                        std::vector<uint8_t>& out) {
    if (address > m_size || m_size - address < 20)
        return fail(badSize(name));
    const uint8_t* p = m_file + address;
    const uint32_t decompressed = le32(p + 4), compressed = le32(p + 8);
    if (le32(p) != type || le32(p + 12) != 2)
        return fail(damaged(name));
    if (compressed > m_size - address - 20)
        return fail(badSize(name));
    if (!m_layout.spendExpanded(decompressed))
        return fail(overBudget(name));
    uint8_t head[20];
    std::memcpy(head, p, 20);
    std::memset(head + 16, 0, 4);
    const uint32_t sum = pageChecksum(pageChecksum(0, head, 20), p + 20, compressed);
    if (sum != le32(p + 16) && !m_layout.ignoreChecks)
        return fail(badCrc(name));
    out.assign(decompressed, 0);
    size_t written = 0;
    if (!decompressR2004(p + 20, compressed, out.data(), out.size(), &written) ||
        written != decompressed)
        return fail(damaged(name));
    return true;
}

bool Reader::readPageMap(uint64_t address, uint32_t mapId) {
    std::vector<uint8_t> map;
    if (!systemPage(address, kPageMapType, kPageMap, map))
        return false;
    uint64_t at = 0x100;
    for (size_t i = 0; i + 8 <= map.size();) {
        const int32_t number = static_cast<int32_t>(le32(map.data() + i));
        const uint32_t size = le32(map.data() + i + 4);
        i += 8;
        if (number < 0) {
            i += 16;  // a gap: parent, left, right, zero
        } else {
            // Every page lies in the file (the map's own, the last, may end before its size
            // does): else the file was cut short.
            if (uint32_t(number) != mapId && (at > m_size || size > m_size - at))
                return fail(badSize(kPageMap));
            m_pages[uint32_t(number)] = {at, size};
        }
        at += size;
    }
    return true;
}

bool Reader::readSectionMap(uint32_t id) {
    const auto page = m_pages.find(id);
    if (page == m_pages.end())
        return fail(damaged(kSectionMap));
    std::vector<uint8_t> map;
    if (!systemPage(page->second.address, kSectionMapType, kSectionMap, map))
        return false;
    if (map.size() < 20)
        return fail(badSize(kSectionMap));
    const uint32_t count = le32(map.data());
    size_t i = 20;
    for (uint32_t n = 0; n < count; ++n) {
        if (map.size() - i < 96)
            return fail(badSize(kSectionMap));
        const uint8_t* d = map.data() + i;
        SectionInfo info;
        info.size = le64(d);
        const uint32_t pageCount = le32(d + 8);
        info.maxSize = le32(d + 12);
        info.compressed = le32(d + 20);
        info.id = le32(d + 24);
        info.encrypted = le32(d + 28);
        const char* nameStart = reinterpret_cast<const char*>(d + 32);
        const std::string name(nameStart, strnlen(nameStart, 64));
        i += 96;
        if (pageCount > (map.size() - i) / 16)
            return fail(badSize(kSectionMap));
        for (uint32_t k = 0; k < pageCount; ++k, i += 16)
            info.pages.push_back(
                {le32(map.data() + i), le32(map.data() + i + 4), le64(map.data() + i + 8)});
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
    // Pages decompress to at most maxSize each; the section cannot be larger than they are,
    // nor (for memory in proportion to the file) than the file's budget.
    if (info.maxSize > 0x100000 || info.size > uint64_t(info.pages.size()) * info.maxSize)
        return fail(badSize(name));
    if (!m_layout.spendExpanded(info.size + info.maxSize))
        return fail(overBudget(name));
    std::vector<uint8_t> data(info.size + info.maxSize, 0);
    // The pages of a section are distinct pages of the file, each holding its own part of the
    // section: what they read is at most the file, what they give at most the section (and
    // its last page). A map that names one page many times would cost time out of proportion.
    uint64_t read = 0, given = 0;
    for (const SectionPage& sp : info.pages) {
        const auto page = m_pages.find(sp.number);
        if (page == m_pages.end() || page->second.size < 32)
            return fail(damaged(name));
        const uint64_t address = page->second.address;
        if (address > m_size || m_size - address < page->second.size)
            return fail(badSize(name));
        uint8_t head[32];
        std::memcpy(head, m_file + address, 32);
        const uint32_t mask = 0x4164536B ^ static_cast<uint32_t>(address);
        for (int w = 0; w < 8; ++w) {
            const uint32_t v = le32(head + 4 * w) ^ mask;
            std::memcpy(head + 4 * w, &v, 4);
        }
        const uint32_t compressed = le32(head + 8);
        const uint64_t start = le64(head + 16);
        if (le32(head) != kDataPageType || le32(head + 4) != info.id)
            return fail(damaged(name));
        if (compressed > page->second.size - 32 || start != sp.start || start > info.size)
            return fail(badSize(name));
        read += 32 + compressed;
        if (read > m_size)
            return fail(badSize(name));
        const uint8_t* body = m_file + address + 32;
        const uint32_t dataSum = pageChecksum(0, body, compressed);
        const uint32_t storedHead = le32(head + 24);
        std::memset(head + 24, 0, 4);
        if ((dataSum != le32(head + 28) || pageChecksum(dataSum, head, 32) != storedHead) &&
            !m_layout.ignoreChecks)
            return fail(badCrc(name));
        uint8_t* target = data.data() + start;
        const size_t room = data.size() - start;
        if (info.compressed == 2) {
            size_t written = 0;
            if (!decompressR2004(body, compressed, target, std::min<size_t>(room, info.maxSize),
                                 &written))
                return fail(damaged(name));
            given += written;
        } else {
            if (compressed > room)
                return fail(badSize(name));
            std::memcpy(target, body, compressed);
            given += compressed;
        }
        if (given > info.size + info.maxSize)
            return fail(badSize(name));
    }
    data.resize(info.size);
    m_layout.storage.push_back(std::move(data));
    out = {m_layout.storage.back().data(), m_layout.storage.back().size()};
    return true;
}

bool Reader::run() {
    m_layout.codePage = m_file[0x13] | (m_file[0x14] << 8);
    const uint32_t security = le32(m_file + 0x18);
    if (security & 3)
        return fail(QStringLiteral("암호로 보호된 도면입니다"));
    uint8_t head[0x6C];
    uint32_t seed = 1;
    for (int i = 0; i < 0x6C; ++i) {
        seed = seed * 0x343FD + 0x269EC3;
        head[i] = m_file[0x80 + i] ^ static_cast<uint8_t>(seed >> 16);
    }
    if (std::memcmp(head, "AcFssFcAJMB", 12) != 0)
        return fail(damaged(kHead));
    const uint32_t storedCrc = le32(head + 0x68);
    std::memset(head + 0x68, 0, 4);
    if (crc32(head, 0x6C, 0) != storedCrc && !m_layout.ignoreChecks)
        return fail(badCrc(kHead));
    const uint32_t sectionMapId = le32(head + 0x5C);
    const uint64_t pageMapAddress = le64(head + 0x54) + 0x100;
    if (!readPageMap(pageMapAddress, le32(head + 0x50)) || !readSectionMap(sectionMapId))
        return false;
    return readSections();
}

}  // namespace

bool readLayoutR2004(std::string_view bytes, Layout& layout, QString* reason) {
    return Reader(bytes, layout, reason).run();
}

}  // namespace cad::dwg
