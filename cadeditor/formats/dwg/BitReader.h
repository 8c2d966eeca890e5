/*
 * Keeps a cursor, counted in bits from the first byte, over memory it borrows and which must
 * outlive it. B(), BB(), RC() and bytes() check the bounds and move the cursor; the other values
 * are put together from these, so reads must follow the format's order and version or what comes
 * after is misread. A copy is an independent cursor over the same memory, which lets several
 * streams share one buffer. An overrun is never cleared: it stays set through later reads and
 * seeks.
 */
#pragma once

// The bit-coded values of a DWG stream (most significant bit of each byte first). Reading past
// the end gives zeros and sets overrun(), which the caller checks once per object, so a damaged
// object cannot read outside its bytes and no read needs a test of its own.

#include <cstdint>
#include <cstring>

namespace cad::dwg {

struct Handle {
    uint8_t code = 0;
    uint64_t value = 0;
};

struct Point3 {
    double x = 0, y = 0, z = 0;
};

class BitReader {
public:
    BitReader() = default;
    BitReader(const uint8_t* data, size_t bytes) : m_data(data), m_end(bytes * 8) {}

    size_t pos() const { return m_pos; }
    size_t end() const { return m_end; }
    void seek(size_t bit) {
        if (bit > m_end) {
            m_overrun = true;
            bit = m_end;
        }
        m_pos = bit;
    }
    // Narrows the readable range to [pos, bit): a stream that ends where the next one starts.
    void limit(size_t bit) {
        if (bit < m_end)
            m_end = bit;
        if (m_pos > m_end) {
            m_pos = m_end;
            m_overrun = true;
        }
    }
    bool overrun() const { return m_overrun; }
    void fail() { m_overrun = true; }
    size_t bitsLeft() const { return m_end - m_pos; }
    const uint8_t* data() const { return m_data; }

    bool B() {
        if (m_pos >= m_end)
            return fail(), false;
        const bool bit = (m_data[m_pos >> 3] >> (7 - (m_pos & 7))) & 1;
        ++m_pos;
        return bit;
    }
    // Takes the pair from a 16-bit window of the current byte and the next. The next byte is
    // loaded only when the pair straddles both, at shift 7, so reading the last byte touches
    // nothing behind it.
    uint8_t BB() {
        if (m_end - m_pos < 2)
            return fail(), m_pos = m_end, 0;
        const size_t shift = m_pos & 7;
        uint32_t v = m_data[m_pos >> 3];
        if (shift == 7)
            v = (v << 8) | m_data[(m_pos >> 3) + 1];
        else
            v <<= 8;
        m_pos += 2;
        return static_cast<uint8_t>((v >> (14 - shift)) & 3);
    }
    // Two statements, because the operands of | have no fixed order of evaluation.
    uint8_t bits3() {
        uint8_t v = static_cast<uint8_t>(B() << 2);
        return static_cast<uint8_t>(v | BB());
    }
    uint8_t RC() {
        if (m_end - m_pos < 8)
            return fail(), m_pos = m_end, 0;
        const size_t byte = m_pos >> 3, shift = m_pos & 7;
        uint8_t v = m_data[byte];
        if (shift)
            v = static_cast<uint8_t>((v << shift) | (m_data[byte + 1] >> (8 - shift)));
        m_pos += 8;
        return v;
    }
    // n raw bytes into out (which holds n); false when the stream has fewer.
    bool bytes(uint8_t* out, size_t n) {
        if (n == 0)
            return true;
        // Dividing the bits left, not multiplying n, keeps a huge n from overflowing. A short
        // stream delivers no partial bytes: out is all zeros and the cursor goes to the end.
        if ((m_end - m_pos) / 8 < n) {
            std::memset(out, 0, n);
            m_pos = m_end;
            return fail(), false;
        }
        const size_t byte = m_pos >> 3, shift = m_pos & 7;
        if (!shift) {
            std::memcpy(out, m_data + byte, n);
        } else {
            for (size_t i = 0; i < n; ++i)
                out[i] = static_cast<uint8_t>((m_data[byte + i] << shift) |
                                              (m_data[byte + i + 1] >> (8 - shift)));
        }
        m_pos += n * 8;
        return true;
    }
    uint16_t RS() {
        uint8_t b[2];
        bytes(b, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint32_t RL() {
        uint8_t b[4];
        bytes(b, 4);
        return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
               (uint32_t(b[3]) << 24);
    }
    double RD() {
        uint8_t b[8];
        bytes(b, 8);
        double d;
        std::memcpy(&d, b, 8);  // little-endian host
        return d;
    }
    // The two-bit code picks the form: a full short, an unsigned byte for 0 to 255, or the
    // constants 0 and 256 without further data.
    int16_t BS() {
        switch (BB()) {
            case 0:
                return static_cast<int16_t>(RS());
            case 1:
                return RC();
            case 2:
                return 0;
            default:
                return 256;
        }
    }
    int32_t BL() {
        switch (BB()) {
            case 0:
                return static_cast<int32_t>(RL());
            case 1:
                return RC();
            case 2:
                return 0;
            // Code 3 stands for no value here, unlike in BS(), and counts as damage.
            default:
                return fail(), 0;
        }
    }
    // The count is at most 7, so the shifts stay below 64 and the result is never negative.
    int64_t BLL() {
        const unsigned n = bits3();
        uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i)
            v |= uint64_t(RC()) << (8 * i);
        return static_cast<int64_t>(v);
    }
    double BD() {
        switch (BB()) {
            case 0:
                return RD();
            case 1:
                return 1.0;
            case 2:
                return 0.0;
            default:
                return fail(), 0.0;
        }
    }
    // A double stored as its difference from a default.
    double DD(double def) {
        switch (BB()) {
            case 0:
                return def;
            // On a little-endian host b[0] to b[3] are the low 32 bits of the mantissa; the rest
            // stays that of the default.
            case 1: {
                uint8_t b[8];
                std::memcpy(b, &def, 8);
                bytes(b, 4);
                std::memcpy(&def, b, 8);
                return def;
            }
            // The stream holds bytes 4 and 5 before bytes 0 to 3, so the order of the two reads
            // matters; the top two bytes come from the default.
            case 2: {
                uint8_t b[8];
                std::memcpy(b, &def, 8);
                bytes(b + 4, 2);
                bytes(b, 4);
                std::memcpy(&def, b, 8);
                return def;
            }
            default:
                return RD();
        }
    }
    // Seven bits a byte, lowest first, with 0x80 for more to come: 96 01 gives 0x16 + (1 << 7) =
    // 150. Ten bytes without an end fail.
    uint64_t MC() {  // modular char, unsigned
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = RC();
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80) || m_overrun)
                return v;
        }
        return fail(), 0;
    }
    // The sign leaves the last byte six bits of value: 85 41 gives 5 + (1 << 7) = 133, which 0x40
    // turns into -133.
    int64_t MCs() {  // modular char, signed: the last byte's 0x40 is the sign
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = RC();
            if (!(b & 0x80)) {
                v |= uint64_t(b & 0x3F) << shift;
                return (b & 0x40) ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
            }
            v |= uint64_t(b & 0x7F) << shift;
            if (m_overrun)
                return 0;
        }
        return fail(), 0;
    }
    // Fifteen bits a word, lowest first: 0x8001 then 0x0002 gives 1 + (2 << 15) = 65537.
    uint32_t MS() {  // modular short
        uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 15) {
            const uint16_t w = RS();
            v |= uint32_t(w & 0x7FFF) << shift;
            if (!(w & 0x8000) || m_overrun)
                return v;
        }
        return fail(), 0;
    }
    // The first byte holds the code in its high half and the number of value bytes in its low
    // half. These come high byte first, unlike in RS(): 52 01 A3 is code 5 with value 0x1A3. More
    // than eight would not fit the value.
    Handle H() {
        Handle h;
        const uint8_t b = RC();
        h.code = b >> 4;
        const unsigned n = b & 0x0F;
        if (n > 8)
            return fail(), h;
        for (unsigned i = 0; i < n; ++i)
            h.value = (h.value << 8) | RC();
        return h;
    }
    // A handle reference, resolved against the handle of the object that holds it.
    uint64_t ref(uint64_t own) {
        const Handle h = H();
        // Codes 6 and 8 mean the neighbouring handle, 0xA and 0xC an offset: with own 0x50, code
        // 0xC and value 2 refer to 0x4E. Other codes hold the handle itself.
        switch (h.code) {
            case 6:
                return own + 1;
            case 8:
                return own - 1;
            case 0xA:
                return own + h.value;
            case 0xC:
                return own - h.value;
            default:
                return h.value;
        }
    }
    double BT(bool r2000) {  // thickness
        // The flag bit is consumed only if r2000 is set; a wrong r2000 would put the reads after
        // it out of step.
        if (r2000 && B())
            return 0.0;
        return BD();
    }
    Point3 BE(bool r2000) {  // extrusion
        if (r2000 && B())
            return {0, 0, 1};
        return BD3();
    }
    Point3 BD3() {
        Point3 p;
        p.x = BD();
        p.y = BD();
        p.z = BD();
        return p;
    }
    Point3 RD2() {
        Point3 p;
        p.x = RD();
        p.y = RD();
        return p;
    }
    Point3 RD3() {
        Point3 p;
        p.x = RD();
        p.y = RD();
        p.z = RD();
        return p;
    }
    Point3 BD2() {
        Point3 p;
        p.x = BD();
        p.y = BD();
        return p;
    }
    // R2010+ object type: two bits say how the number follows.
    int OT() {
        // Code 1 covers 0x1F0 to 0x2EF in one byte; codes 2 and 3 both take a raw short.
        switch (BB()) {
            case 0:
                return RC();
            case 1:
                return RC() + 0x1F0;
            default:
                return RS();
        }
    }

private:
    const uint8_t* m_data = nullptr;
    // Never exceeds m_end, which the unsigned differences in the bounds checks rely on.
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_overrun = false;
};

}  // namespace cad::dwg
