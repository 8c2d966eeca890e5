/*
 * Builds DWG files in memory for tests, in two ways. R2000File reads the object map of a real
 * file, takes added objects and bytes at the end, and in bytes() writes a new map behind them and
 * points the header at it. r2004File assembles a whole file from section data instead: checksummed
 * pages first, then the two maps that locate them, then the masked header. BitWriter supplies the
 * bit streams that addObject wraps with size and CRC. Sizes and checksums are computed last, over
 * finished bytes, so the order of steps matters throughout.
 */
#include "DwgCrafting.h"

#include <algorithm>
#include <stdexcept>

#include "cadeditor/formats/dwg/BitReader.h"
#include "cadeditor/formats/dwg/Checks.h"

namespace cad::test {

// Opens a zero byte whenever the bit count reaches a multiple of 8, then sets bits from the top
// down. On an empty writer bits(2, 2) leaves the byte 0x80.
void BitWriter::bits(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (m_bits % 8 == 0)
            m_bytes.push_back(0);
        if ((value >> i) & 1)
            m_bytes.back() |= uint8_t(0x80 >> (m_bits % 8));
        ++m_bits;
    }
}

// Low byte first, though the bits inside each byte go highest first; the bytes may straddle byte
// boundaries.
void BitWriter::RS(uint16_t v) {
    RC(uint8_t(v));
    RC(uint8_t(v >> 8));
}

void BitWriter::RL(uint32_t v) {
    RS(uint16_t(v));
    RS(uint16_t(v >> 16));
}

// A two-bit prefix picks the form: 10 for zero, 01 for one byte, 00 for the full value. So 0 takes
// 2 bits, 255 takes 10 and 256 takes 18.
void BitWriter::BS(uint16_t v) {
    if (v == 0) {
        bits(2, 2);
    } else if (v < 256) {
        bits(1, 2);
        RC(uint8_t(v));
    } else {
        bits(0, 2);
        RS(v);
    }
}

void BitWriter::BL(uint32_t v) {
    if (v == 0) {
        bits(2, 2);
    } else if (v < 256) {
        bits(1, 2);
        RC(uint8_t(v));
    } else {
        bits(0, 2);
        RL(v);
    }
}

void BitWriter::H(int code, uint64_t value) {
    int n = 0;
    // The n < 8 test also keeps the shift below 64 bits, which would be undefined. Zero needs no
    // bytes; H(5, 0x1F2) writes 5, 2, 01, F2.
    while (n < 8 && (value >> (8 * n)))
        ++n;
    bits(uint64_t(code), 4);
    bits(uint64_t(n), 4);
    for (int i = n - 1; i >= 0; --i)
        RC(uint8_t(value >> (8 * i)));
}

// Goes bit by bit because this writer may end inside a byte, and stops at the other's bit count so
// that its padding is not copied.
void BitWriter::append(const BitWriter& other) {
    for (size_t i = 0; i < other.m_bits; ++i)
        B((other.m_bytes[i / 8] >> (7 - i % 8)) & 1);
}

namespace {

uint32_t le32(const std::string& s, size_t at) {
    // The casts to uint8_t stop a byte of 0x80 or more from being sign-extended into the higher
    // bytes.
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

void putLe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char(v >> (8 * i));
}

uint16_t crc16(const std::string& s, size_t from, size_t size, uint16_t seed) {
    return cad::dwg::crc16(reinterpret_cast<const uint8_t*>(s.data()) + from, size, seed);
}

// Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes AC 02.
void putMc(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out += char((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += char(v);
}

void putMcSigned(std::string& out, int64_t v) {
    const bool negative = v < 0;
    uint64_t a = negative ? uint64_t(-v) : uint64_t(v);
    // The last byte gives its 0x40 bit to the sign, so it has room for six value bits only. -100
    // becomes E4 40: 100 does not fit in six bits, so a second byte carries just the sign.
    while (a >= 0x40) {
        out += char((a & 0x7F) | 0x80);
        a >>= 7;
    }
    out += char(a | (negative ? 0x40 : 0));
}

constexpr size_t kLocators = 0x19;

// The file header's locator of the object map (record 2): its offset in the header.
size_t mapLocator(const std::string& file) {
    const uint32_t records = le32(file, 0x15);
    // Records are nine bytes: a number, a four-byte offset and a four-byte size. They are searched
    // by number, so their order is free.
    for (uint32_t i = 0; i < records; ++i)
        if (file[kLocators + i * 9] == 2)
            return kLocators + i * 9;
    throw std::runtime_error("an R2000 file without an object map");
}

}  // namespace

R2000File::R2000File(std::string bytes) : m_bytes(std::move(bytes)) {
    if (m_bytes.compare(0, 6, "AC1015") != 0)
        throw std::runtime_error("not an R2000 file");
    const size_t locator = mapLocator(m_bytes);
    size_t at = le32(m_bytes, locator + 1);
    // Both sums run on from one run of the map to the next; bytes() writes its differences the
    // same way, and the two must agree.
    uint64_t handle = 0;
    int64_t offset = 0;
    for (;;) {
        const size_t size = size_t(uint8_t(m_bytes[at])) << 8 | uint8_t(m_bytes[at + 1]);
        // The size counts its own two bytes, so 2 means a run without entries, which ends the map.
        if (size <= 2)
            break;
        cad::dwg::BitReader r(reinterpret_cast<const uint8_t*>(m_bytes.data()) + at + 2, size - 2);
        // An entry takes at least one byte for each of its two differences, so fewer than 16 bits
        // cannot hold another.
        while (r.bitsLeft() >= 16) {
            handle += r.MC();
            offset += r.MCs();
            map.emplace_back(handle, uint64_t(offset));
        }
        at += size + 2;
    }
}

uint64_t R2000File::addBytes(const std::string& bytes) {
    const uint64_t at = m_bytes.size();
    m_bytes += bytes;
    return at;
}

uint64_t R2000File::addObject(int type, uint64_t handle, const BitWriter& data,
                              const BitWriter& handles) {
    // The handle stream begins after the data: where, in bits from the type on.
    auto prefix = [&](uint32_t handleStart) {
        BitWriter w;
        w.BS(uint16_t(type));
        w.RL(handleStart);
        w.H(0, handle);
        w.BS(0);  // no extended data
        w.append(data);
        return w;
    };
    // A first pass with a start of 0 measures the prefix. RL has a fixed width, so the second
    // pass, with the real value, has the same length.
    BitWriter object = prefix(uint32_t(prefix(0).size()));
    object.append(handles);
    std::string bytes;
    uint32_t size = uint32_t(object.bytes().size());
    // The size goes out in 15-bit words, low byte first, the top bit set while more follow: 0x9000
    // becomes the words 0x9000 and 0x0001. It leaves out itself and the CRC.
    for (uint32_t v = size;; v >>= 15) {
        const uint16_t word = uint16_t((v & 0x7FFF) | (v >= 0x8000 ? 0x8000 : 0));
        bytes += char(word);
        bytes += char(word >> 8);
        if (v < 0x8000)
            break;
    }
    bytes.append(reinterpret_cast<const char*>(object.bytes().data()), object.bytes().size());
    // Covers the size words as well as the object, and is stored low byte first, unlike the CRCs
    // of the map's runs.
    const uint16_t crc = crc16(bytes, 0, bytes.size(), 0xC0C1);
    bytes += char(crc);
    bytes += char(crc >> 8);
    const uint64_t at = addBytes(bytes);
    map.emplace_back(handle, at);
    return at;
}

std::string R2000File::bytes() const {
    std::string file = m_bytes;
    auto entries = map;
    // Handle differences are written unsigned, so handles must ascend. The stable sort keeps
    // entries of the same handle in the order they were added.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Runs of at most 2032 bytes: a big-endian size (its own two bytes and the entries), the
    // entries as differences to the one before, a big-endian CRC.
    std::string out;
    uint64_t handle = 0;
    int64_t offset = 0;
    size_t i = 0;
    while (i < entries.size()) {
        std::string run(2, '\0');
        // Tested before each entry. An entry takes at most 20 bytes, so a run ends at 2019 bytes
        // or fewer, within the limit.
        while (i < entries.size() && run.size() < 2000) {
            putMc(run, entries[i].first - handle);
            putMcSigned(run, int64_t(entries[i].second) - offset);
            handle = entries[i].first;
            offset = int64_t(entries[i].second);
            ++i;
        }
        run[0] = char(run.size() >> 8);
        run[1] = char(run.size());
        const uint16_t crc = crc16(run, 0, run.size(), 0xC0C1);
        out += run;
        out += char(crc >> 8);
        out += char(crc);
    }
    // The empty run that ends the map; the explicit length keeps the leading zero byte in the
    // string.
    std::string last("\0\2", 2);
    const uint16_t crc = crc16(last, 0, 2, 0xC0C1);
    out += last;
    out += char(crc >> 8);
    out += char(crc);

    // The header's CRC is kept as it is changed by the same value as before.
    const uint32_t records = le32(file, 0x15);
    const size_t end = kLocators + records * 9;
    const uint16_t stored = uint16_t(uint8_t(file[end]) | uint8_t(file[end + 1]) << 8);
    // Must be taken before the locator is changed, while the stored CRC still matches the bytes it
    // was made for.
    const uint16_t mask = stored ^ crc16(file, 0, end, 0);
    const size_t locator = mapLocator(file);
    // The new map is appended on return, so it starts at the present end of the file. The old
    // map's bytes stay where they are.
    putLe32(file, locator + 1, uint32_t(file.size()));
    putLe32(file, locator + 5, uint32_t(out.size()));
    const uint16_t changed = crc16(file, 0, end, 0) ^ mask;
    file[end] = char(changed);
    file[end + 1] = char(changed >> 8);
    return file + out;
}

namespace {

void putLe64(std::string& s, size_t at, uint64_t v) {
    putLe32(s, at, uint32_t(v));
    putLe32(s, at + 4, uint32_t(v >> 32));
}

uint32_t sum(uint32_t seed, const std::string& s) {
    return cad::dwg::pageChecksum(seed, reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// The bytes as the pages' compression holds them: one literal run, then the end.
std::string literalRun(const std::string& bytes) {
    // Three bytes would be coded as 0, which is the mark of the long form below.
    if (bytes.size() < 4)
        throw std::runtime_error("a literal run of fewer than four bytes");
    std::string out;
    if (bytes.size() <= 18) {
        out += char(bytes.size() - 3);
    } else {
        out += '\0';
        size_t count = bytes.size() - 18;  // in zeros worth 0xFF each and a last byte
        // Stops at 0xFF so that the last byte is never zero, which would count as another 0xFF.
        // For 300 bytes the count is 282, written 00 00 1B with the leading mark.
        while (count > 0xFF) {
            out += '\0';
            count -= 0xFF;
        }
        out += char(count);
    }
    return out + bytes + '\x11';
}

// A system page (the page and section maps): its header, then its data compressed.
std::string systemPage(uint32_t type, const std::string& data) {
    const std::string body = literalRun(data);
    std::string head(20, '\0');
    putLe32(head, 0, type);
    putLe32(head, 4, uint32_t(data.size()));
    putLe32(head, 8, uint32_t(body.size()));
    putLe32(head, 12, 2);
    // The sum is computed while its own field is still zero, over the header and then the body.
    putLe32(head, 16, sum(sum(0, head), body));
    return head + body;
}

}  // namespace

std::string sentinelSection(const uint8_t (&sentinel)[16], const std::string& data) {
    std::string out(reinterpret_cast<const char*>(sentinel), 16);
    out += std::string(4, '\0');
    putLe32(out, 16, uint32_t(data.size()));
    out += data;
    // Starts after the sentinel, so it covers the size and the data only.
    const uint16_t crc = crc16(out, 16, out.size() - 16, 0xC0C1);
    out += char(crc);
    out += char(crc >> 8);
    return out;
}

std::string r2004File(const std::vector<R2004Section>& sections) {
    constexpr uint32_t kMaxSize = 0x7400;
    // The data pages, one per section, from 0x100 on; then the section map and the page map.
    std::string pages;
    std::string pageMap, sectionMap(20, '\0');
    putLe32(sectionMap, 0, uint32_t(sections.size()));
    putLe32(sectionMap, 4, 2);
    putLe32(sectionMap, 8, kMaxSize);
    putLe32(sectionMap, 16, uint32_t(sections.size()));
    // Entries carry a number and a size but no address, so they must be added in the order the
    // pages lie in the file.
    auto mapPage = [&](uint32_t number, size_t size) {
        std::string entry(8, '\0');
        putLe32(entry, 0, number);
        putLe32(entry, 4, uint32_t(size));
        pageMap += entry;
    };
    uint32_t number = 1;
    for (size_t i = 0; i < sections.size(); ++i) {
        const R2004Section& section = sections[i];
        const uint32_t id = uint32_t(i + 1);
        const uint64_t address = 0x100 + pages.size();
        const std::string body = literalRun(section.data);
        std::string head(32, '\0');
        putLe32(head, 0, 0x4163043B);
        putLe32(head, 4, id);
        putLe32(head, 8, uint32_t(body.size()));
        putLe32(head, 12, kMaxSize);
        putLe64(head, 16, 0);  // where in the section the page's bytes go
        const uint32_t dataSum = sum(0, body);
        putLe32(head, 28, dataSum);
        // The header's sum is seeded with the body's, so the body's comes first; this field is
        // still zero while it is summed.
        putLe32(head, 24, sum(dataSum, head));
        // Depends on where the page lies, and goes on after the sums. The page at 0x100 gets
        // 0x4164526B; the body stays unmasked.
        const uint32_t mask = 0x4164536B ^ uint32_t(address);
        for (size_t w = 0; w < 32; w += 4)
            putLe32(head, w, le32(head, w) ^ mask);
        pages += head + body;
        mapPage(number, head.size() + body.size());

        std::string description(96, '\0');
        putLe64(description, 0, section.declaredSize ? section.declaredSize : section.data.size());
        putLe32(description, 8, uint32_t(section.timesNamed));
        putLe32(description, 12, kMaxSize);
        putLe32(description, 20, 2);  // compressed
        putLe32(description, 24, id);
        // Overwrites as many zeros as the name is long, so the record stays 96 bytes for names of
        // up to 64.
        description.replace(32, section.name.size(), section.name);
        // Repeats the entry of one page, which is itself stored and mapped once.
        for (int k = 0; k < section.timesNamed; ++k) {
            std::string page(16, '\0');
            putLe32(page, 0, number);
            putLe32(page, 4, uint32_t(section.data.size()));
            description += page;
        }
        sectionMap += description;
        ++number;
    }
    const uint32_t sectionMapId = number++;
    const std::string sectionPage = systemPage(0x4163003B, sectionMap);
    mapPage(sectionMapId, sectionPage.size());
    const uint32_t pageMapId = number++;
    // The page map comes last, so its address is known before its own content is built.
    const uint64_t pageMapAt = 0x100 + pages.size() + sectionPage.size();
    mapPage(pageMapId, 0);  // its own entry; the page may end before its size does
    const std::string pageMapPage = systemPage(0x41630E3B, pageMap);

    std::string file(0x100, '\0');
    file.replace(0, 6, "AC1018");
    file[0x13] = 30;  // the code page
    std::string head(0x6C, '\0');
    head.replace(0, 12, std::string("AcFssFcAJMB\0", 12));
    putLe32(head, 0x50, pageMapId);
    putLe64(head, 0x54, pageMapAt - 0x100);
    putLe32(head, 0x5C, sectionMapId);
    // Computed over the whole header with the CRC field still zero, before the masking below.
    putLe32(head, 0x68,
            cad::dwg::crc32(reinterpret_cast<const uint8_t*>(head.data()), head.size(), 0));
    uint32_t seed = 1;
    for (size_t i = 0; i < head.size(); ++i) {
        // The generator steps before each byte, so the first is masked with 0x29. XOR with the
        // same sequence restores the header.
        seed = seed * 0x343FD + 0x269EC3;
        file[0x80 + i] = char(head[i] ^ char(seed >> 16));
    }
    return file + pages + sectionPage + pageMapPage;
}

}  // namespace cad::test
