#pragma once

#include <cstddef>

namespace cad {

enum class FileKind { Empty, AsciiDxf, BinaryDxf, Dwg, Unknown };

// What a file holds, judged from its first bytes.
FileKind sniffFileKind(const char* data, size_t size);

}  // namespace cad
