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
    // DWG starts with its version: "AC1012" .. "AC1032", and "AC1.40" or "AC2.10" in the
    // oldest files (which the DWG reader refuses by name).
    auto digit = [data](size_t i) { return std::isdigit(static_cast<unsigned char>(data[i])); };
    if (size >= 6 && std::memcmp(data, "AC", 2) == 0 && digit(2) &&
        ((digit(3) && digit(4) && digit(5)) || (data[3] == '.' && digit(4) && digit(5))))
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
