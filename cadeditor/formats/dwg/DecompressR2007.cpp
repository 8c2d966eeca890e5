// The LZ77 variant of 2007 files: literal runs, whose bytes come in a shuffled order of
// 1 to 32 byte pieces, and back references coded by the opcode's high nibble.

#include <algorithm>
#include <array>
#include <cstring>

#include "cadeditor/formats/dwg/Layout.h"

namespace cad::dwg {

namespace {

// Where each output byte of a literal run of n (< 32) bytes comes from in the input: the run
// is written as pieces of 1, 2, 3 (bytes reversed), 4, 8 and 16 (two 8-byte halves swapped)
// bytes, taken from the input at the offsets below, in this order.
struct Piece {
    // size 0 marks the unused end of a list; at counts from the start of the run's input.
    uint8_t size, at;
};
constexpr Piece kPieces[32][6] = {
    {},
    {{1, 0}},
    {{2, 0}},
    {{3, 0}},
    {{4, 0}},
    {{1, 4}, {4, 0}},
    {{1, 5}, {4, 1}, {1, 0}},
    {{2, 5}, {4, 1}, {1, 0}},
    {{8, 0}},
    {{1, 8}, {8, 0}},
    {{1, 9}, {8, 1}, {1, 0}},
    {{2, 9}, {8, 1}, {1, 0}},
    {{4, 8}, {8, 0}},
    {{1, 12}, {4, 8}, {8, 0}},
    {{1, 13}, {4, 9}, {8, 1}, {1, 0}},
    {{2, 13}, {4, 9}, {8, 1}, {1, 0}},
    {{16, 0}},
    {{8, 9}, {1, 8}, {8, 0}},
    {{1, 17}, {16, 1}, {1, 0}},
    {{3, 16}, {16, 0}},
    {{4, 16}, {16, 0}},
    {{1, 20}, {4, 16}, {16, 0}},
    {{2, 20}, {4, 16}, {16, 0}},
    {{3, 20}, {4, 16}, {16, 0}},
    {{8, 16}, {16, 0}},
    {{8, 17}, {1, 16}, {16, 0}},
    {{1, 25}, {8, 17}, {1, 16}, {16, 0}},
    {{2, 25}, {8, 17}, {1, 16}, {16, 0}},
    {{4, 24}, {8, 16}, {16, 0}},
    {{1, 28}, {4, 24}, {8, 16}, {16, 0}},
    {{2, 28}, {4, 24}, {8, 16}, {16, 0}},
    {{1, 30}, {4, 26}, {8, 18}, {16, 2}, {2, 0}},
};

using Order = std::array<std::array<uint8_t, 32>, 32>;

// Flattens the piece lists at compile time, so that order[n][i] is the input index of output byte
// i in a run of n. For n = 6 the pieces {1, 5}, {4, 1}, {1, 0} give 5, 1, 2, 3, 4, 0. The sizes in
// list n must add up to n, or some output bytes would wrongly take input byte 0.
constexpr Order makeOrder() {
    Order order{};
    for (int n = 1; n < 32; ++n) {
        int k = 0;
        for (const Piece& p : kPieces[n]) {
            if (p.size == 0)
                break;
            // Pieces of 2 bytes are reversed here as well as those of 3.
            if (p.size <= 3) {
                for (int i = p.size - 1; i >= 0; --i)
                    order[n][k++] = uint8_t(p.at + i);
            } else if (p.size == 16) {
                for (int i = 0; i < 8; ++i)
                    order[n][k++] = uint8_t(p.at + 8 + i);
                for (int i = 0; i < 8; ++i)
                    order[n][k++] = uint8_t(p.at + i);
            } else {
                for (int i = 0; i < p.size; ++i)
                    order[n][k++] = uint8_t(p.at + i);
            }
        }
    }
    return order;
}

constexpr Order kOrder = makeOrder();

// Walks the input once, with m_p reading and m_at writing. run alternates literal, which copies
// input bytes in shuffled order, with reference and copy, which repeat earlier output. There is no
// end opcode: the end of the input ends the run. An object serves one run, since nothing sets the
// pointers back.
class Decompressor {
public:
    Decompressor(const uint8_t* src, size_t size, uint8_t* out, size_t outSize)
        : m_p(src), m_end(src + size), m_out(out), m_outEnd(out + outSize), m_at(out) {}

    bool run(size_t* written);

private:
    bool byte(uint32_t& b) {
        if (m_p == m_end)
            return false;
        b = *m_p++;
        return true;
    }
    // The length of a literal run whose opcode is below 0x10.
    bool literalLength(uint32_t op, size_t& length) {
        // Opcodes 0x00 to 0x0E give 8 to 22 bytes; 0x0F gives 23 and goes on in the bytes that
        // follow. With 0xFF and then the word 0x0010 the length is 23 + 255 + 16 = 294.
        length = op + 8;
        if (length != 0x17)
            return true;
        uint32_t b;
        if (!byte(b))
            return false;
        length += b;
        if (b != 0xFF)
            return true;
        for (;;) {
            uint32_t lo, hi;
            if (!byte(lo) || !byte(hi))
                return false;
            const uint32_t w = lo | (hi << 8);
            length += w;
            // Stops a chain of 0xFFFF words as soon as the length exceeds the whole output;
            // literal checks the room really left.
            if (length > size_t(m_outEnd - m_out))
                return false;
            if (w != 0xFFFF)
                return true;
        }
    }
    bool literal(size_t n) {
        if (size_t(m_end - m_p) < n || size_t(m_outEnd - m_at) < n)
            return false;
        // Whole blocks of 32 swap their four 8-byte groups end for end: output bytes 0 to 7 come
        // from input bytes 24 to 31. A run of 70 takes two blocks and leaves 6 bytes for kOrder,
        // whose index must stay below 32.
        for (; n >= 32; n -= 32, m_p += 32, m_at += 32)
            for (int i = 0; i < 4; ++i)
                for (int k = 0; k < 8; ++k)
                    m_at[8 * i + k] = m_p[24 - 8 * i + k];
        for (size_t i = 0; i < n; ++i)
            m_at[i] = m_p[kOrder[n][i]];
        m_p += n;
        m_at += n;
        return true;
    }
    // A back reference: its offset and length from op and the bytes after it; next is the
    // last byte read, whose low bits give the literal run that follows.
    bool reference(uint32_t op, size_t& offset, size_t& length, uint32_t& next);
    bool copy(size_t offset, size_t length) {
        // An offset of 0, which the short form of opcode 0x2x can give, has to be refused: the
        // loop below would copy 0 bytes at a time and never end.
        if (offset == 0 || offset > size_t(m_at - m_out) || size_t(m_outEnd - m_at) < length)
            return false;
        // Bytes that overlap what they give repeat with the offset as their period.
        if (offset == 1) {
            std::memset(m_at, m_at[-1], length);
        } else {
            for (size_t done = 0; done < length;) {
                const size_t n = std::min(offset, length - done);
                std::memcpy(m_at + done, m_at + done - offset, n);
                done += n;
            }
        }
        m_at += length;
        return true;
    }

    // m_p never passes m_end, and m_at stays between m_out and m_outEnd, so the differences cast
    // to size_t are never negative.
    const uint8_t* m_p;
    const uint8_t* m_end;
    uint8_t* m_out;
    uint8_t* m_outEnd;
    uint8_t* m_at;
};

bool Decompressor::reference(uint32_t op, size_t& offset, size_t& length, uint32_t& next) {
    uint32_t a, b;
    switch (op >> 4) {
        case 0:
            if (!byte(a) || !byte(next))
                return false;
            // The top bit of next adds 16 to the length, giving 19 to 50; the four bits below it
            // extend the offset, up to 4096.
            length = (op & 0x0F) + 0x13 + ((next >> 3) & 0x10);
            offset = a + ((next & 0x78) << 5) + 1;
            return true;
        case 1:
            if (!byte(a) || !byte(next))
                return false;
            length = (op & 0x0F) + 3;
            offset = a + ((next & 0xF8) << 5) + 1;
            return true;
        case 2:
            if (!byte(a) || !byte(b))
                return false;
            // The offset is stored in full here, without the 1 added in the other cases; only the
            // long form below adds it.
            offset = a | (b << 8);
            length = op & 7;
            if ((op & 8) == 0) {
                if (!byte(next))
                    return false;
                length += next & 0xF8;
            } else {
                ++offset;
                if (!byte(a) || !byte(next))
                    return false;
                // Lengths from 256 up: op 0x29, a = 2 and next = 0x08 give 1 + 16 + 0x800 + 0x100
                // = 2321.
                length += (a << 3) + ((next & 0xF8) << 8) + 0x100;
            }
            return true;
        default:
            if (!byte(next))
                return false;
            // High nibbles from 3 up are the length itself, with offsets from 1 to 512.
            length = op >> 4;
            offset = (op & 0x0F) + ((next & 0xF8) << 1) + 1;
            return true;
    }
}

bool Decompressor::run(size_t* written) {
    uint32_t op;
    size_t length = 0;
    if (!byte(op))
        return false;
    // A stream may open with a 0x2x opcode: two bytes are passed over and the low three bits of
    // the third give the first literal run, which may be empty.
    if ((op & 0xF0) == 0x20) {
        uint32_t b;
        if (!byte(b) || !byte(b) || !byte(b))
            return false;
        length = b & 7;
    } else if (!literalLength(op, length)) {
        return false;
    }
    while (m_p < m_end) {
        if (length && !literal(length))
            return false;
        if (m_p == m_end)
            break;
        if (!byte(op))
            return false;
        // References follow one another here until one brings literals of its own, a literal
        // opcode comes or the input ends.
        for (;;) {
            size_t offset = 0, count = 0;
            uint32_t next = 0;
            if (!reference(op, offset, count, next) || !copy(offset, count))
                return false;
            length = next & 7;
            if (length || m_p == m_end)
                break;
            // Cannot fail, as the test above left at least one byte.
            byte(op);
            // A high nibble of 0 means a literal run here, but a long reference straight after
            // literals, where the opcode goes to reference unchanged.
            if ((op >> 4) == 0) {
                if (!literalLength(op, length))
                    return false;
                break;
            }
            if ((op >> 4) == 0x0F)
                op &= 0x0F;  // a long reference, as after a literal run
        }
    }
    *written = size_t(m_at - m_out);
    return true;
}

}  // namespace

bool decompressR2007(const uint8_t* src, size_t srcSize, uint8_t* out, size_t outSize,
                     size_t* written) {
    size_t done = 0;
    // On failure out may be partly filled and written is left untouched.
    if (!Decompressor(src, srcSize, out, outSize).run(&done))
        return false;
    // written may be null when the caller does not need the size, which can be less than outSize.
    if (written)
        *written = done;
    return true;
}

}  // namespace cad::dwg
