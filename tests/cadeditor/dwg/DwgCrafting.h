#pragma once

// Hostile R2000 files for the tests, made from real ones: objects written bit by bit and added
// at the file's end, and the object map written anew to name them, with every CRC right, so
// that what the file does wrong lies behind its checks.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cad::test {

// The bit-coded values of DWG streams, most significant bit of each byte first.
class BitWriter {
public:
    void bits(uint64_t value, int count);
    void B(bool bit) { bits(bit, 1); }
    void RC(uint8_t v) { bits(v, 8); }
    void RS(uint16_t v);
    void RL(uint32_t v);
    void BS(uint16_t v);
    void BL(uint32_t v);
    // A handle: its code, then as many bytes as its value needs, most significant first.
    void H(int code, uint64_t value);
    void append(const BitWriter& other);
    size_t size() const { return m_bits; }
    // The bits so far, the last byte padded with zeros.
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_bits = 0;
};

class R2000File {
public:
    // bytes: an R2000 (AC1015) file whose object map decodes.
    explicit R2000File(std::string bytes);

    // The object map: (handle, offset in the file) in the map's order.
    std::vector<std::pair<uint64_t, uint64_t>> map;

    // An object added at the end of the file: its type and handle, the data after its (empty)
    // extended data, from the reactor count on, and its handle stream. Returns its offset.
    uint64_t addObject(int type, uint64_t handle, const BitWriter& data, const BitWriter& handles);
    // Raw bytes added at the end of the file; returns their offset.
    uint64_t addBytes(const std::string& bytes);

    // The file with the map written anew after everything added, the file header pointing at
    // it.
    std::string bytes() const;

private:
    std::string m_bytes;
};

// A 2004 (AC1018) file made from nothing: the encrypted file header, the page map, the
// section map and one data page per section, each page's bytes stored as one literal run,
// every checksum right. A section may name its page more than once.
struct R2004Section {
    std::string name;  // "AcDb:Header"
    std::string data;  // the section's bytes, at least four
    int timesNamed = 1;
    uint64_t declaredSize = 0;  // the size the section map gives it; 0: data's size
};
std::string r2004File(const std::vector<R2004Section>& sections);

// A section between a start sentinel and its CRC, as the header and classes sections are.
std::string sentinelSection(const uint8_t (&sentinel)[16], const std::string& data);

}  // namespace cad::test
