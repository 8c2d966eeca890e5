#pragma once

// Where a setup program carries its payload. The file is laid out as
//
//   the setup program's own ELF bytes | payload archive | trailer | signature block
//
// and the trailer, 64 bytes, says where the archive lies and what it must hash to:
//
//   offset  size  field
//   0       8     magic "ORVLPAYL"
//   8       8     archive offset from the start of the file
//   16      8     archive size
//   24      32    SHA-256 of the archive
//   56      8     magic "ORVLPEND"
//
// Integers are little-endian. The signature block signs all of it, trailer included.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace setup {

inline constexpr qsizetype kTrailerSize = 64;

struct PayloadLocation {
    quint64 offset = 0;
    quint64 size = 0;
    QByteArray sha256;
};

QByteArray makeTrailer(const PayloadLocation& location);

// The location that `trailer` (the last kTrailerSize of the `signedSize` signed bytes) names;
// null unless both magics are there and the archive lies just before the trailer.
std::optional<PayloadLocation> parseTrailer(QByteArrayView trailer, quint64 signedSize);

}  // namespace setup
