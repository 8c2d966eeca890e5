/*
 * Writes and reads the fixed block that tells where a setup program's archive lies and what it
 * hashes to. makeTrailer() and parseTrailer() mirror each other, so a change of an offset in one
 * must be made in the other.
 */
#include "setup/payload/PayloadTrailer.h"

#include <QtEndian>

namespace setup {

namespace {

constexpr char kHeadMagic[] = "ORVLPAYL";
constexpr char kEndMagic[] = "ORVLPEND";
constexpr qsizetype kDigestSize = 32;

}  // namespace

QByteArray makeTrailer(const PayloadLocation& location) {
    QByteArray trailer(kTrailerSize, '\0');
    char* p = trailer.data();
    // Copies 8 bytes, without the literal's closing zero.
    memcpy(p, kHeadMagic, 8);
    qToLittleEndian<quint64>(location.offset, p + 8);
    qToLittleEndian<quint64>(location.size, p + 16);
    // A shorter digest leaves zeros behind it, a longer one is cut, so the end magic keeps its
    // place.
    memcpy(p + 24, location.sha256.constData(), size_t(qMin(location.sha256.size(), kDigestSize)));
    memcpy(p + 56, kEndMagic, 8);
    return trailer;
}

std::optional<PayloadLocation> parseTrailer(QByteArrayView trailer, quint64 signedSize) {
    if (trailer.size() != kTrailerSize || signedSize < quint64(kTrailerSize))
        return std::nullopt;
    const char* p = trailer.data();
    if (memcmp(p, kHeadMagic, 8) != 0 || memcmp(p + 56, kEndMagic, 8) != 0)
        return std::nullopt;
    PayloadLocation location;
    location.offset = qFromLittleEndian<quint64>(p + 8);
    location.size = qFromLittleEndian<quint64>(p + 16);
    location.sha256 = QByteArray(p + 24, kDigestSize);
    const quint64 archiveEnd = signedSize - quint64(kTrailerSize);
    // The offset is checked first, so the subtraction cannot wrap. With 1564 signed bytes the
    // archive must end at 1500: offset 1000 and size 500 pass, size 499 does not.
    if (location.offset > archiveEnd || location.size != archiveEnd - location.offset ||
        location.size == 0)
        return std::nullopt;
    return location;
}

}  // namespace setup
