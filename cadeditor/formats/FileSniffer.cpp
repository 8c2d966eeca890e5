#include "cadeditor/formats/FileSniffer.h"

#include <cctype>
#include <cstring>

namespace cad {

FileKind sniffFileKind(const char* data, size_t size) {
    if (size == 0)
        return FileKind::Empty;
    static const char binary[] = "AutoCAD Binary DXF";
    if (size >= sizeof binary - 1 && std::memcmp(data, binary, sizeof binary - 1) == 0)
        return FileKind::BinaryDxf;
    // DWG starts with its version, "AC1012" .. "AC1032".
    if (size >= 6 && std::memcmp(data, "AC", 2) == 0 &&
        std::isdigit(static_cast<unsigned char>(data[2])) &&
        std::isdigit(static_cast<unsigned char>(data[3])) &&
        std::isdigit(static_cast<unsigned char>(data[4])) &&
        std::isdigit(static_cast<unsigned char>(data[5])))
        return FileKind::Dwg;
    // An ASCII DXF starts with a group code line: blanks and digits (0 or 999), possibly after
    // a UTF-8 byte-order mark.
    size_t i = 0;
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        i = 3;
    while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    size_t digits = 0;
    while (i < size && std::isdigit(static_cast<unsigned char>(data[i]))) {
        ++i;
        ++digits;
    }
    while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r'))
        ++i;
    if (digits > 0 && i < size && data[i] == '\n')
        return FileKind::AsciiDxf;
    return FileKind::Unknown;
}

}  // namespace cad
