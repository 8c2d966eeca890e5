#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// The version record of a program: the VS_FIXEDFILEINFO layout, which
// orvelle_add_file_version (cmake/FileVersion.cmake) writes into the ELF section ".fileversion"
// at build time, from the CMake project version.
struct FileVersionInfo {
    quint32 signature = 0;  // kFileVersionSignature
    quint32 structVersion = 0;
    quint32 fileVersionMS = 0;  // major << 16 | minor
    quint32 fileVersionLS = 0;  // patch << 16 | build
    quint32 productVersionMS = 0;
    quint32 productVersionLS = 0;
    quint32 fileFlagsMask = 0;
    quint32 fileFlags = 0;
    quint32 fileOS = 0;
    quint32 fileType = 0;
    quint32 fileSubtype = 0;
    quint32 fileDateMS = 0;
    quint32 fileDateLS = 0;
};

inline constexpr quint32 kFileVersionSignature = 0xFEEF04BD;

// Reads the record of the ELF file at `path` (ELF32 or ELF64, either byte order; the record's
// numbers are in the file's byte order). False, with `out` untouched, when the file cannot be
// read, is not ELF, has no ".fileversion" section, or when the section is shorter than the record
// or lacks the signature. Every offset and size in the file is checked against the file's size
// before it is used, so a truncated or crafted file gives false.
bool readFileVersion(const QString& path, FileVersionInfo& out);

// "%d.%d.%d.%d" of the file version: the high and low words of the most significant part, then
// of the least significant part.
QString formatFileVersion(const FileVersionInfo& info);

}  // namespace platform
