// The LZ77 variant of 2004+ pages: literal runs and back references whose lengths and offsets
// are coded by the opcode's range.

#include <algorithm>
#include <cstring>

#include "cadeditor/formats/dwg/Layout.h"

namespace cad::dwg {

namespace {

// Expands a compressed block from src into out until it meets opcode 0x11. Literal runs copy bytes
// from the input and back references copy bytes already written to out; a step ends by reading the
// opcode of the next one. Source holds the read position that the helpers share, so the order of
// their calls is the order of the bytes in the stream. Running out of input or of room in out
// makes the whole call return false.
class Source {
public:
    Source(const uint8_t* p, size_t n) : m_p(p), m_end(p + n) {}
    bool next(uint32_t& b) {
        if (m_p == m_end)
            return false;
        b = *m_p++;
        return true;
    }
    const uint8_t* take(size_t n) {
        if (size_t(m_end - m_p) < n)
            return nullptr;
        const uint8_t* at = m_p;
        m_p += n;
        return at;
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
};

// A run length that goes on in zero bytes, each worth 0xFF, up to the first non-zero byte.
bool longCount(Source& in, uint32_t& count) {
    // Bytes 00 00 05 give 255 + 255 + 5 = 515. The limit keeps a long stretch of zeros from
    // wrapping the 32-bit sum.
    count = 0;
    uint32_t b;
    while (in.next(b)) {
        if (b) {
            count += b;
            return true;
        }
        count += 0xFF;
        if (count > (1u << 28))
            return false;
    }
    return false;
}

// Opcodes 0x01 to 0x0F give 4 to 18 bytes and opcode 0 goes on from 19, as longCount yields at
// least 1. Runs of 1 to 3 bytes come from a reference's low bits instead.
bool literalLength(Source& in, uint32_t op, uint32_t& length) {
    if (op) {
        length = op + 3;
        return true;
    }
    if (!longCount(in, length))
        return false;
    length += 0x0F + 3;
    return true;
}

bool twoByteOffset(Source& in, uint32_t& offset, uint32_t& literals) {
    uint32_t a, b;
    if (!in.next(a) || !in.next(b))
        return false;
    // Bytes 0x0A 0x01 give offset 2 | 64 = 66 and 2 literals.
    offset = (a >> 2) | (b << 6);
    literals = a & 3;
    return true;
}

}  // namespace

bool decompressR2004(const uint8_t* src, size_t srcSize, uint8_t* out, size_t outSize,
                     size_t* written) {
    Source in(src, srcSize);
    size_t at = 0;
    auto copyLiterals = [&](uint32_t n) {
        const uint8_t* p = in.take(n);
        if (!p || n > outSize - at)
            return false;
        std::memcpy(out + at, p, n);
        at += n;
        return true;
    };
    uint32_t op;
    if (!in.next(op))
        return false;
    if (op < 0x10) {
        uint32_t n;
        if (!literalLength(in, op, n) || !copyLiterals(n) || !in.next(op))
            return false;
    }
    for (;;) {
        if (op == 0x11)
            break;
        uint32_t count, offset, literals;
        if (op < 0x10) {
            // A literal run was just copied or skipped, so only a reference or the end may stand
            // here.
            return false;
        } else if (op < 0x20) {
            if (op == 0x10) {
                if (!longCount(in, count))
                    return false;
                count += 9;
            } else {
                count = (op & 0x0F) + 2;
            }
            if (!twoByteOffset(in, offset, literals))
                return false;
            // Far references: with the 1 added below, distances run from 0x4000 to 0x7FFF.
            offset += 0x3FFF;
        } else if (op < 0x40) {
            if (op == 0x20) {
                if (!longCount(in, count))
                    return false;
                count += 0x21;
            } else {
                count = op - 0x1E;
            }
            if (!twoByteOffset(in, offset, literals))
                return false;
        } else {
            uint32_t op2;
            if (!in.next(op2))
                return false;
            count = ((op & 0xF0) >> 4) - 1;
            offset = (op2 << 2) | ((op & 0x0C) >> 2);
            literals = op & 3;
        }
        // A reference may reach only bytes already written, so at is at least 1 past this point
        // and out[at - 1] exists.
        if (size_t(offset) + 1 > at || count > outSize - at)
            return false;
        // The bytes offset + 1 back, repeated when they overlap what they give: a run of one
        // byte is a fill, a longer period is copied a period at a time.
        const size_t distance = size_t(offset) + 1;
        if (distance == 1) {
            std::memset(out + at, out[at - 1], count);
        } else {
            for (size_t done = 0; done < count;) {
                // At most one distance per step, so the two memcpy ranges never overlap.
                const size_t n = std::min<size_t>(distance, count - done);
                std::memcpy(out + at + done, out + at + done - distance, n);
                done += n;
            }
        }
        at += count;
        if (literals == 0) {
            if (!in.next(op))
                return false;
            if (op < 0x10) {
                uint32_t n;
                if (!literalLength(in, op, n) || !copyLiterals(n) || !in.next(op))
                    return false;
            }
        } else {
            if (!copyLiterals(literals) || !in.next(op))
                return false;
        }
    }
    *written = at;
    return true;
}

}  // namespace cad::dwg
