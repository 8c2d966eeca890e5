/*
 * Opens a setup program, verifies it and finds its payload. load() goes from the verified program
 * to the signature block at its end, from there to the trailer before it, and from the trailer to
 * the archive. Each step reads through the descriptor of the verified program, not through the
 * path again. On failure the image carries a message for the user instead of a payload.
 */
#include "setup/payload/SetupImage.h"

#include <sys/stat.h>

#include "platform/files/FileVersion.h"
#include "platform/files/ReadFully.h"
#include "platform/trust/SignatureBlock.h"

namespace setup {

using namespace platform::trust;

namespace {

QString damaged(const QString& reason) {
    return QStringLiteral(
               "The setup program is damaged or incomplete (%1). Download the setup program "
               "again, then start it once more.")
        .arg(reason);
}

}  // namespace

SetupImage SetupImage::load(const QString& path, const Publisher& trusted) {
    SetupImage image;
    image.m_program = verifyProgram(path, trusted);
    if (!image.m_program.verified()) {
        image.m_failure = damaged(image.m_program.result().reason);
        return image;
    }
    struct stat info {};
    if (::fstat(image.fd(), &info) != 0) {
        image.m_failure = damaged(QStringLiteral("it cannot be read"));
        return image;
    }
    image.m_size = quint64(info.st_size);

    // A file smaller than kTailSize is read whole, which also keeps the offset below from
    // wrapping.
    const qsizetype tailSize = qsizetype(qMin<quint64>(image.m_size, quint64(kTailSize)));
    QByteArray tail(tailSize, Qt::Uninitialized);
    TrustResult failure;
    std::optional<ParsedBlock> block;
    if (platform::readFully(image.fd(), tail.data(), tailSize, off_t(image.m_size - tailSize)) ==
        tailSize)
        block = parseSignatureBlock(tail, image.m_size, failure);
    QByteArray trailer(kTrailerSize, Qt::Uninitialized);
    // Stays empty whichever step fails, so an unreadable tail, a missing block and a bad trailer
    // end in the same message. The trailer is the last part of the signed bytes: with 1564 of them
    // it is read at 1500.
    std::optional<PayloadLocation> location;
    if (block && block->signedSize >= quint64(kTrailerSize) &&
        platform::readFully(image.fd(), trailer.data(), kTrailerSize,
                            off_t(block->signedSize - kTrailerSize)) == kTrailerSize)
        location = parseTrailer(trailer, block->signedSize);
    if (!location) {
        image.m_failure = damaged(QStringLiteral("it carries no programs to install"));
        return image;
    }
    image.m_payload = *location;
    return image;
}

SetupImage SetupImage::loadOwn() {
    const TrustResult own = checkOwnSignature();
    if (!own.verified()) {
        SetupImage image;
        image.m_failure = damaged(own.reason);
        return image;
    }
    // The running program is verified against the publisher of its own signature. The /proc path
    // leads to the file being run, even if it was renamed since.
    return load(QStringLiteral("/proc/self/exe"), own.publisher);
}

QString SetupImage::version() const {
    // Reads through the open descriptor's /proc path, so the version belongs to the file that was
    // verified.
    platform::FileVersionInfo info;
    if (!m_program.verified() ||
        !platform::readFileVersion(QStringLiteral("/proc/self/fd/%1").arg(fd()), info))
        return {};
    return platform::formatFileVersion(info);
}

}  // namespace setup
