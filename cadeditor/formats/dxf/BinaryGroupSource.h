#pragma once

#include <cstddef>
#include <string>

#include "cadeditor/formats/dxf/DxfGroup.h"

namespace cad::dxf {

// The groups of a binary DXF: after its 22-byte sentinel, each a code (one byte in R12 files,
// 255 then two for the large codes; two bytes from R13 on) and a value in the code's type
// (strings zero-terminated, numbers little-endian, binary chunks with a length byte).
class BinaryGroupSource : public GroupSource {
public:
    static constexpr size_t kSentinelSize = 22;
    static bool isBinaryDxf(const char* data, size_t size);

    BinaryGroupSource(const char* data, size_t size);

    bool next(Group& group) override;
    QString error() const override { return m_error; }
    QString where() const override;

private:
    bool fail(const QString& message);
    bool take(size_t count, const char*& bytes);

    const char* m_data;
    size_t m_size;
    size_t m_pos = kSentinelSize;
    size_t m_groupStart = 0;
    bool m_wideCodes = true;
    std::string m_hex;
    QString m_error;
};

}  // namespace cad::dxf
