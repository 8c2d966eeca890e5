/*
 * Reads groups from a buffer holding a binary DXF, starting right after the sentinel. For each
 * group next reads the code, in the width the constructor detected, then a value laid out as
 * valueTypeOf says. Fixed-size parts go through take, which checks the bytes left, and strings run
 * to their zero byte. A failure moves m_pos to the end, so reading stops for good. String texts
 * are views over the buffer; binary chunks are spelled out in m_hex, which the next chunk
 * overwrites.
 */
#include "cadeditor/formats/dxf/BinaryGroupSource.h"

#include <cstring>

namespace cad::dxf {

namespace {

// The literal's own terminator is the zero byte: 18 characters, CR, LF, 0x1A and the zero make the
// 22 that are compared.
constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";  // and a zero byte

template <typename T>
T little(const char* p) {
    T v;
    // Copied rather than cast, because values follow strings of any length and may lie unaligned.
    // The caller must have taken sizeof(T) bytes.
    std::memcpy(&v, p, sizeof v);  // the machines we build for are little-endian
    return v;
}

}  // namespace

bool BinaryGroupSource::isBinaryDxf(const char* data, size_t size) {
    return size >= kSentinelSize && std::memcmp(data, kSentinel, kSentinelSize) == 0;
}

BinaryGroupSource::BinaryGroupSource(const char* data, size_t size) : m_data(data), m_size(size) {
    // The first group is 0/SECTION: a zero byte then 'S' for one-byte codes.
    m_wideCodes =
        !(size > kSentinelSize + 1 && data[kSentinelSize] == 0 && data[kSentinelSize + 1] == 'S');
}

QString BinaryGroupSource::where() const {
    return QStringLiteral("%1번째 바이트").arg(m_groupStart);
}

bool BinaryGroupSource::fail(const QString& message) {
    m_error = message;
    m_pos = m_size;
    return false;
}

bool BinaryGroupSource::take(size_t count, const char*& bytes) {
    // Compares with the bytes left, so a large count cannot overflow a sum. This needs m_pos <=
    // m_size, which next checks before its first take.
    if (m_size - m_pos < count)
        return false;
    bytes = m_data + m_pos;
    m_pos += count;
    return true;
}

bool BinaryGroupSource::next(Group& group) {
    if (m_pos >= m_size)
        return false;
    m_groupStart = m_pos;
    // Serves every early end below, and names the start of the group rather than the place where
    // the bytes ran out.
    const QString cut =
        QStringLiteral("%1번째 바이트에서 파일이 중간에 끝납니다").arg(m_groupStart);
    const char* p = nullptr;
    int code = 0;
    if (m_wideCodes) {
        if (!take(2, p))
            return fail(cut);
        code = little<uint16_t>(p);
    } else {
        if (!take(1, p))
            return fail(cut);
        code = static_cast<uint8_t>(*p);
        // 255 announces a two-byte code: 255, 47, 4 gives 4 * 256 + 47 = 1071.
        if (code == 255) {
            if (!take(2, p))
                return fail(cut);
            code = little<uint16_t>(p);
        }
    }
    if (code > 1071)
        return fail(
            QStringLiteral("%1번째 바이트: 알 수 없는 그룹 코드 %2").arg(m_groupStart).arg(code));
    group.code = code;
    group.typed = false;
    group.real = 0;
    group.integer = 0;
    group.text = {};
    switch (valueTypeOf(code)) {
        case ValueType::String:
        case ValueType::Handle: {
            const char* start = m_data + m_pos;
            const void* zero = std::memchr(start, 0, m_size - m_pos);
            if (!zero)
                return fail(cut);
            const size_t length = static_cast<const char*>(zero) - start;
            group.text = std::string_view(start, length);
            // The zero byte is skipped but is not part of the text.
            m_pos += length + 1;
            return true;
        }
        case ValueType::Binary: {
            if (!take(1, p))
                return fail(cut);
            const size_t length = static_cast<uint8_t>(*p);
            if (!take(length, p))
                return fail(cut);
            static const char kDigits[] = "0123456789ABCDEF";
            // Two hex digits per byte, as an ASCII DXF writes chunks: 0x3F becomes "3F".
            m_hex.resize(length * 2);
            for (size_t i = 0; i < length; ++i) {
                m_hex[2 * i] = kDigits[static_cast<uint8_t>(p[i]) >> 4];
                m_hex[2 * i + 1] = kDigits[static_cast<uint8_t>(p[i]) & 15];
            }
            group.text = m_hex;
            return true;
        }
        case ValueType::Real:
            if (!take(8, p))
                return fail(cut);
            group.typed = true;
            group.real = little<double>(p);
            // Returns here, because the shared end below would overwrite real with the integer, 0.
            return true;
        case ValueType::Int16:
            if (!take(2, p))
                return fail(cut);
            group.typed = true;
            group.integer = little<int16_t>(p);
            break;
        case ValueType::Int32:
            if (!take(4, p))
                return fail(cut);
            group.typed = true;
            group.integer = little<int32_t>(p);
            break;
        case ValueType::Int64:
            if (!take(8, p))
                return fail(cut);
            group.typed = true;
            group.integer = little<int64_t>(p);
            break;
        case ValueType::Bool:
            if (!take(1, p))
                return fail(cut);
            group.typed = true;
            group.integer = static_cast<uint8_t>(*p);
            break;
    }
    // Reached by the integer types only: real repeats their value.
    group.real = static_cast<double>(group.integer);
    return true;
}

}  // namespace cad::dxf
