#include "platform/trust/ProgramVerifier.h"

#include <cryptopp/sha.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <optional>

#include "platform/files/ReadFully.h"
#include "platform/files/WriteFully.h"
#include "platform/system/SystemError.h"
#include "platform/trust/SignatureBlock.h"

namespace platform::trust {

namespace {

constexpr qsizetype kChunkSize = qsizetype(1) << 20;
// MFD_EXEC (Linux 6.3): the copy stays executable where vm.memfd_noexec would make it not.
constexpr unsigned kMemfdExec = 0x0010u;
constexpr int kSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

TrustResult refusal(TrustStatus status, const QString& reason) {
    return {status, reason, {}};
}

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("no ordinary file");
}

UniqueFd makeMemfd() {
    constexpr unsigned kFlags = MFD_CLOEXEC | MFD_ALLOW_SEALING;
    int fd = ::memfd_create("orvelle-verified", kFlags | kMemfdExec);
    if (fd < 0 && errno == EINVAL)  // a kernel before MFD_EXEC
        fd = ::memfd_create("orvelle-verified", kFlags);
    return UniqueFd(fd);
}

struct SealedCopy {
    UniqueFd fd;
    quint64 size = 0;
};

// All the bytes of `fd`, from offset 0 to its end however long the file has grown, copied into
// a memfd that is then sealed: what is checked afterwards can no longer change.
std::optional<SealedCopy> copyAndSeal(int fd, TrustResult& failure) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        failure = refusal(TrustStatus::ReadFailed,
                          QStringLiteral("cannot examine the file: %1").arg(systemErrorText()));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        failure = refusal(TrustStatus::NotRegularFile,
                          QStringLiteral("not a regular file but %1").arg(kindOf(info.st_mode)));
        return std::nullopt;
    }
    const auto tooLarge = [&] {
        failure = refusal(TrustStatus::TooLarge,
                          QStringLiteral("the file is larger than %1 bytes").arg(kMaxProgramSize));
        return std::nullopt;
    };
    if (quint64(info.st_size) > kMaxProgramSize)
        return tooLarge();

    SealedCopy copy{makeMemfd(), 0};
    if (!copy.fd.valid()) {
        failure = refusal(TrustStatus::ReadFailed,
                          QStringLiteral("cannot make the copy: %1").arg(systemErrorText()));
        return std::nullopt;
    }
    QByteArray chunk(kChunkSize, Qt::Uninitialized);
    for (;;) {
        const qsizetype n = readFully(fd, chunk.data(), kChunkSize, off_t(copy.size));
        if (n < 0) {
            failure = refusal(TrustStatus::ReadFailed,
                              QStringLiteral("cannot read the file: %1").arg(systemErrorText()));
            return std::nullopt;
        }
        if (n == 0)
            break;
        if (copy.size + quint64(n) > kMaxProgramSize)
            return tooLarge();
        const bool written = writeFully(QByteArray::fromRawData(chunk.constData(), n),
                                        [&](const char* data, size_t size, qsizetype) {
                                            return ::write(copy.fd.get(), data, size);
                                        });
        if (!written) {
            failure = refusal(TrustStatus::ReadFailed,
                              QStringLiteral("cannot fill the copy: %1").arg(systemErrorText()));
            return std::nullopt;
        }
        copy.size += quint64(n);
    }
    if (::fcntl(copy.fd.get(), F_ADD_SEALS, kSeals) != 0 ||
        (::fcntl(copy.fd.get(), F_GET_SEALS) & kSeals) != kSeals) {
        failure = refusal(TrustStatus::ReadFailed,
                          QStringLiteral("cannot seal the copy: %1").arg(systemErrorText()));
        return std::nullopt;
    }
    return copy;
}

std::optional<QByteArray> sha256Of(int fd, quint64 size) {
    CryptoPP::SHA256 hash;
    QByteArray chunk(kChunkSize, Qt::Uninitialized);
    for (quint64 done = 0; done < size;) {
        const qsizetype wanted = qsizetype(qMin<quint64>(quint64(kChunkSize), size - done));
        if (readFully(fd, chunk.data(), wanted, off_t(done)) != wanted)
            return std::nullopt;
        hash.Update(reinterpret_cast<const CryptoPP::byte*>(chunk.constData()), size_t(wanted));
        done += quint64(wanted);
    }
    QByteArray digest(kDigestSize, Qt::Uninitialized);
    hash.Final(reinterpret_cast<CryptoPP::byte*>(digest.data()));
    return digest;
}

struct CheckedCopy {
    TrustResult result;
    UniqueFd fd;
};

// The sealed copy of `fd` and whether it is validly signed by the publisher its block names.
CheckedCopy checkCopy(int fd) {
    TrustResult failure;
    auto copy = copyAndSeal(fd, failure);
    if (!copy)
        return {failure, {}};
    if (copy->size == 0)
        return {refusal(TrustStatus::EmptyFile, QStringLiteral("the file is empty")), {}};

    const qsizetype tailSize = qsizetype(qMin<quint64>(copy->size, quint64(kTailSize)));
    QByteArray tail(tailSize, Qt::Uninitialized);
    if (readFully(copy->fd.get(), tail.data(), tailSize, off_t(copy->size - quint64(tailSize))) !=
        tailSize)
        return {refusal(TrustStatus::ReadFailed, QStringLiteral("cannot read the copy")), {}};
    const auto block = parseSignatureBlock(tail, copy->size, failure);
    if (!block)
        return {failure, {}};
    const auto digest = sha256Of(copy->fd.get(), block->signedSize);
    if (!digest)
        return {refusal(TrustStatus::ReadFailed, QStringLiteral("cannot read the copy")), {}};
    if (!signatureMatches(*block, *digest))
        return {refusal(TrustStatus::BadSignature,
                        QStringLiteral("the signature does not match the file, the publisher "
                                       "name or the key: changed after signing")),
                {}};
    const QString reason = QStringLiteral("signed by \"%1\" (key %2)")
                               .arg(block->claimed.name, keyFingerprint(block->claimed.publicKey));
    return {{TrustStatus::Verified, reason, block->claimed}, std::move(copy->fd)};
}

UniqueFd openForCheck(const QString& path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat refuses it afterwards.
    return UniqueFd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
}

TrustResult noTrustedPublisher() {
    return refusal(TrustStatus::NoTrustedPublisher,
                   QStringLiteral("this program carries no valid signature of its own, so it "
                                  "trusts no publisher"));
}

TrustResult cannotOpen() {
    return refusal(TrustStatus::CannotOpen,
                   QStringLiteral("cannot open the file: %1").arg(systemErrorText()));
}

}  // namespace

VerifiedProgram verifyProgram(int fd, const Publisher& trusted) {
    if (trusted.isNull())
        return VerifiedProgram(noTrustedPublisher());
    CheckedCopy checked = checkCopy(fd);
    if (!checked.result.verified())
        return VerifiedProgram(checked.result);
    const Publisher& signer = checked.result.publisher;
    if (signer != trusted)
        return VerifiedProgram({TrustStatus::OtherPublisher,
                                QStringLiteral("signed by \"%1\" (key %2), not by \"%3\" (key %4)")
                                    .arg(signer.name, keyFingerprint(signer.publicKey),
                                         trusted.name, keyFingerprint(trusted.publicKey)),
                                signer});
    return VerifiedProgram(std::move(checked.result), std::move(checked.fd));
}

VerifiedProgram verifyProgram(const QString& path, const Publisher& trusted) {
    if (trusted.isNull())
        return VerifiedProgram(noTrustedPublisher());
    const UniqueFd fd = openForCheck(path);
    if (!fd.valid())
        return VerifiedProgram(cannotOpen());
    return verifyProgram(fd.get(), trusted);
}

TrustResult checkSignature(int fd) {
    return checkCopy(fd).result;
}

TrustResult checkSignature(const QString& path) {
    const UniqueFd fd = openForCheck(path);
    return fd.valid() ? checkSignature(fd.get()) : cannotOpen();
}

TrustResult checkOwnSignature() {
    return checkSignature(QStringLiteral("/proc/self/exe"));
}

}  // namespace platform::trust
