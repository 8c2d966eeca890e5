/*
 * Computes the sums that a reader can compare with those stored in a file, and tests Reed-Solomon
 * blocks for errors without correcting them. The functions keep no state, and the lookup tables
 * behind the CRCs and the block test are built at compile time. The two CRCs and the page sum take
 * a seed, so data in pieces gives the same result as in one go when each result seeds the next
 * call.
 */
#include "cadeditor/formats/dwg/Checks.h"

#include <algorithm>
#include <array>

namespace cad::dwg {

namespace {

// CRC-16 with the reflected polynomial 0xA001, as the sections' checks use it.
constexpr std::array<uint16_t, 256> makeCrc16Table() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> makeCrc32Table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

// The table of a byte followed by k zero bytes, for eight bytes at a time.
constexpr std::array<std::array<uint16_t, 256>, 8> makeCrc16Slices() {
    std::array<std::array<uint16_t, 256>, 8> slices{};
    slices[0] = makeCrc16Table();
    for (size_t k = 1; k < 8; ++k)
        for (unsigned i = 0; i < 256; ++i) {
            // Runs the entry of the table before through one more zero byte, the same step as the
            // tail loop of crc16() with a data byte of 0.
            const uint16_t c = slices[k - 1][i];
            slices[k][i] = static_cast<uint16_t>(slices[0][c & 0xFF] ^ (c >> 8));
        }
    return slices;
}

constexpr auto kCrc16Slices = makeCrc16Slices();
constexpr const auto& kCrc16 = kCrc16Slices[0];
constexpr auto kCrc32 = makeCrc32Table();

}  // namespace

uint16_t crc16(const uint8_t* data, size_t size, uint16_t seed) {
    uint16_t crc = seed;
    const auto& t = kCrc16Slices;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const uint8_t* p = data + i;
        // The CRC is folded into the first two of the eight bytes. p[0] has seven bytes after it,
        // hence t[7], down to t[0] for the last; the xor of the eight lookups equals eight single
        // steps.
        const unsigned x = crc ^ (p[0] | (p[1] << 8));
        crc = static_cast<uint16_t>(t[7][x & 0xFF] ^ t[6][x >> 8] ^ t[5][p[2]] ^ t[4][p[3]] ^
                                    t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
    }
    for (; i < size; ++i)
        crc = static_cast<uint16_t>(kCrc16[(crc ^ data[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

uint32_t crc32(const uint8_t* data, size_t size, uint32_t seed) {
    uint32_t crc = ~seed;
    for (size_t i = 0; i < size; ++i)
        crc = kCrc32[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t pageChecksum(uint32_t seed, const uint8_t* data, size_t size) {
    uint32_t sum1 = seed & 0xFFFF, sum2 = seed >> 16;
    while (size) {
        // 0x15B0 (5552) bytes of 255 keep sum2 within 32 bits even from a seed of all ones, so one
        // remainder per chunk is enough; a larger chunk could wrap around.
        const size_t chunk = size < 0x15B0 ? size : 0x15B0;
        size -= chunk;
        for (size_t i = 0; i < chunk; ++i) {
            sum1 += *data++;
            sum2 += sum1;
        }
        sum1 %= 0xFFF1;
        sum2 %= 0xFFF1;
    }
    return (sum2 << 16) | (sum1 & 0xFFFF);
}

namespace {

// Multiplication by a^j (j = 1 .. 16) in GF(256) of a polynomial, one table per power: the
// syndromes of a block are then a lookup and an xor per byte each.
struct Syndromes {
    std::array<std::array<uint8_t, 256>, 17> times{};
};

constexpr Syndromes makeSyndromes(unsigned polynomial) {
    std::array<uint8_t, 512> exp{};
    std::array<int, 256> log{};
    unsigned x = 1;
    for (int i = 0; i < 255; ++i) {
        exp[size_t(i)] = uint8_t(x);
        log[x] = i;
        x <<= 1;
        if (x & 0x100)
            x ^= polynomial;
    }
    // The powers repeat after 255, so a second copy lets log + j, at most 254 + 16, be looked up
    // without a remainder.
    for (int i = 255; i < 512; ++i)
        exp[size_t(i)] = exp[size_t(i - 255)];
    // Zero has no logarithm, so v starts at 1 and the products of zero keep their initial 0.
    Syndromes s{};
    for (int j = 1; j <= 16; ++j)
        for (int v = 1; v < 256; ++v)
            s.times[size_t(j)][size_t(v)] = exp[size_t(log[size_t(v)] + j)];
    return s;
}

constexpr Syndromes kField169 = makeSyndromes(0x169);
constexpr Syndromes kField11D = makeSyndromes(0x11D);

}  // namespace

// block must hold 255 bytes. parity must be a multiple of four, at most 16, because each pass
// tests four roots together: a parity of 8 takes two passes, a^1 to a^4 and a^5 to a^8. A
// polynomial other than 0x169 is taken as 0x11D.
bool reedSolomonValid(const uint8_t* block, int parity, unsigned polynomial) {
    const Syndromes& f = polynomial == 0x169 ? kField169 : kField11D;
    // Horner's rule from the highest power down, s_j = s_j * a^j + c_i, four roots at a time.
    for (int j = 1; j <= parity; j += 4) {
        const auto& t0 = f.times[size_t(j)];
        const auto& t1 = f.times[size_t(std::min(j + 1, 16))];
        const auto& t2 = f.times[size_t(std::min(j + 2, 16))];
        const auto& t3 = f.times[size_t(std::min(j + 3, 16))];
        uint8_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int i = 254; i >= 0; --i) {
            const uint8_t c = block[i];
            s0 = t0[s0] ^ c;
            s1 = t1[s1] ^ c;
            s2 = t2[s2] ^ c;
            s3 = t3[s3] ^ c;
        }
        if (s0 | s1 | s2 | s3)
            return false;
    }
    return true;
}

}  // namespace cad::dwg
