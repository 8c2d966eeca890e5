#include "DwgCrafting.h"

#include <algorithm>
#include <stdexcept>

#include "cadeditor/formats/dwg/BitReader.h"
#include "cadeditor/formats/dwg/Checks.h"

namespace cad::test {

void BitWriter::bits(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (m_bits % 8 == 0)
            m_bytes.push_back(0);
        if ((value >> i) & 1)
            m_bytes.back() |= uint8_t(0x80 >> (m_bits % 8));
        ++m_bits;
    }
}

void BitWriter::RS(uint16_t v) {
    RC(uint8_t(v));
    RC(uint8_t(v >> 8));
}

void BitWriter::RL(uint32_t v) {
    RS(uint16_t(v));
    RS(uint16_t(v >> 16));
}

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
    while (n < 8 && (value >> (8 * n)))
        ++n;
    bits(uint64_t(code), 4);
    bits(uint64_t(n), 4);
    for (int i = n - 1; i >= 0; --i)
        RC(uint8_t(value >> (8 * i)));
}

void BitWriter::append(const BitWriter& other) {
    for (size_t i = 0; i < other.m_bits; ++i)
        B((other.m_bytes[i / 8] >> (7 - i % 8)) & 1);
}

namespace {

uint32_t le32(const std::string& s, size_t at) {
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
    uint64_t handle = 0;
    int64_t offset = 0;
    for (;;) {
        const size_t size = size_t(uint8_t(m_bytes[at])) << 8 | uint8_t(m_bytes[at + 1]);
        if (size <= 2)
            break;
        cad::dwg::BitReader r(reinterpret_cast<const uint8_t*>(m_bytes.data()) + at + 2, size - 2);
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
    BitWriter object = prefix(uint32_t(prefix(0).size()));
    object.append(handles);
    std::string bytes;
    uint32_t size = uint32_t(object.bytes().size());
    for (uint32_t v = size;; v >>= 15) {
        const uint16_t word = uint16_t((v & 0x7FFF) | (v >= 0x8000 ? 0x8000 : 0));
        bytes += char(word);
        bytes += char(word >> 8);
        if (v < 0x8000)
            break;
    }
    bytes.append(reinterpret_cast<const char*>(object.bytes().data()), object.bytes().size());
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
    std::string last("\0\2", 2);
    const uint16_t crc = crc16(last, 0, 2, 0xC0C1);
    out += last;
    out += char(crc >> 8);
    out += char(crc);

    // The header's CRC is kept as it is changed by the same value as before.
    const uint32_t records = le32(file, 0x15);
    const size_t end = kLocators + records * 9;
    const uint16_t stored = uint16_t(uint8_t(file[end]) | uint8_t(file[end + 1]) << 8);
    const uint16_t mask = stored ^ crc16(file, 0, end, 0);
    const size_t locator = mapLocator(file);
    putLe32(file, locator + 1, uint32_t(file.size()));
    putLe32(file, locator + 5, uint32_t(out.size()));
    const uint16_t changed = crc16(file, 0, end, 0) ^ mask;
    file[end] = char(changed);
    file[end + 1] = char(changed >> 8);
    return file + out;
}

}  // namespace cad::test
