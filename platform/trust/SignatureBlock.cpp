#include "platform/trust/SignatureBlock.h"

#include <cryptopp/sha.h>
#include <cryptopp/xed25519.h>

#include <QList>
#include <QtEndian>

#include "platform/trust/SigningKey.h"

namespace platform::trust {

namespace {

constexpr QByteArrayView kHeaderMagic("ORVLSIGN");
constexpr QByteArrayView kTrailerMagic("ORVLSEND");
constexpr char kDomain[] = "Orvelle signed program";  // its terminating NUL is signed too
constexpr qsizetype kNameOffset = 12;
constexpr qsizetype kTrailerSize = 12;  // length and magic

const CryptoPP::byte* bytesOf(QByteArrayView bytes) {
    return reinterpret_cast<const CryptoPP::byte*>(bytes.data());
}

QByteArray sha256(QByteArrayView bytes) {
    QByteArray digest(kDigestSize, Qt::Uninitialized);
    CryptoPP::SHA256().CalculateDigest(reinterpret_cast<CryptoPP::byte*>(digest.data()),
                                       bytesOf(bytes), size_t(bytes.size()));
    return digest;
}

QByteArray signedMessage(const QByteArray& signedDigest, QByteArrayView signedPrefix) {
    QByteArray message(kDomain, sizeof(kDomain));
    message += signedDigest;
    message += signedPrefix;
    return message;
}

bool isForbiddenCharacter(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
    }
}

std::nullopt_t refuse(TrustResult& failure, TrustStatus status, const QString& reason) {
    failure = {status, reason, {}};
    return std::nullopt;
}

// No block at the very end: say whether one sits a little before it, or was cut.
std::nullopt_t refuseWithoutTrailer(QByteArrayView tail, TrustResult& failure) {
    const qsizetype header = tail.lastIndexOf(kHeaderMagic);
    const qsizetype trailer = tail.lastIndexOf(kTrailerMagic);
    if (trailer >= 0 && trailer > header)
        return refuse(failure, TrustStatus::TrailingBytes,
                      QStringLiteral("other bytes follow the signature block"));
    if (header >= 0)
        return refuse(failure, TrustStatus::TruncatedBlock,
                      QStringLiteral("the signature block is cut short"));
    return refuse(failure, TrustStatus::NoSignature,
                  QStringLiteral("the file carries no signature block"));
}

}  // namespace

bool isValidPublisherName(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    if (utf8.isEmpty() || utf8.size() > kMaxPublisherNameSize || QString::fromUtf8(utf8) != name)
        return false;
    for (const char32_t c : name.toUcs4()) {
        if (isForbiddenCharacter(c))
            return false;
    }
    return true;
}

bool endsWithSignatureBlock(QByteArrayView bytes) {
    return bytes.endsWith(kTrailerMagic);
}

QByteArray makeSignatureBlock(QByteArrayView signedBytes, const QString& publisher,
                              const SigningKey& key) {
    if (!isValidPublisherName(publisher))
        return {};
    const QByteArray name = publisher.toUtf8();
    QByteArray block = kHeaderMagic.toByteArray();
    char field[4];
    qToLittleEndian<quint16>(kBlockVersion, field);
    block.append(field, 2);
    qToLittleEndian<quint16>(quint16(name.size()), field);
    block.append(field, 2);
    block += name;
    block += key.publicKey();
    block += key.sign(signedMessage(sha256(signedBytes), block));
    qToLittleEndian<quint32>(quint32(kBlockFixedSize + name.size()), field);
    block.append(field, 4);
    block += kTrailerMagic;
    return block;
}

std::optional<ParsedBlock> parseSignatureBlock(QByteArrayView tail, quint64 fileSize,
                                               TrustResult& failure) {
    if (!tail.endsWith(kTrailerMagic))
        return refuseWithoutTrailer(tail, failure);
    if (tail.size() < kTrailerSize)
        return refuse(failure, TrustStatus::TruncatedBlock,
                      QStringLiteral("the signature block is cut short"));
    const quint32 length = qFromLittleEndian<quint32>(tail.data() + tail.size() - kTrailerSize);
    if (length <= quint32(kBlockFixedSize) || length > quint32(kMaxBlockSize))
        return refuse(
            failure, TrustStatus::MalformedBlock,
            QStringLiteral("the signature block gives an impossible length, %1 bytes").arg(length));
    if (length > quint64(tail.size()) || length > fileSize)
        return refuse(failure, TrustStatus::TruncatedBlock,
                      QStringLiteral("the signature block is cut short"));

    const QByteArrayView block = tail.last(length);
    if (!block.startsWith(kHeaderMagic))
        return refuse(failure, TrustStatus::MalformedBlock,
                      QStringLiteral("the signature block does not begin with its header"));
    const quint16 version = qFromLittleEndian<quint16>(block.data() + 8);
    if (version != kBlockVersion)
        return refuse(failure, TrustStatus::UnsupportedVersion,
                      QStringLiteral("the signature block is of version %1, not %2")
                          .arg(version)
                          .arg(kBlockVersion));
    const quint16 nameSize = qFromLittleEndian<quint16>(block.data() + 10);
    if (kBlockFixedSize + nameSize != qsizetype(length))
        return refuse(failure, TrustStatus::MalformedBlock,
                      QStringLiteral("the signature block's publisher name and length disagree"));
    const QByteArrayView nameBytes = block.sliced(kNameOffset, nameSize);
    const QString name = QString::fromUtf8(nameBytes);
    if (name.toUtf8() != nameBytes || !isValidPublisherName(name))
        return refuse(failure, TrustStatus::MalformedBlock,
                      QStringLiteral("the signature block's publisher name is not a valid name"));

    ParsedBlock parsed;
    parsed.signedSize = fileSize - length;
    // The bytes before the block lie in the tail too: it is longer than a block and 8 bytes.
    if (parsed.signedSize >= quint64(kTrailerMagic.size()) &&
        endsWithSignatureBlock(tail.first(tail.size() - length)))
        return refuse(failure, TrustStatus::SecondBlock,
                      QStringLiteral("the file carries more than one signature block"));
    const qsizetype keyOffset = kNameOffset + nameSize;
    parsed.claimed = {name, block.sliced(keyOffset, kPublicKeySize).toByteArray()};
    parsed.signedPrefix = block.first(keyOffset + kPublicKeySize).toByteArray();
    parsed.signature = block.sliced(keyOffset + kPublicKeySize, kSignatureSize).toByteArray();
    return parsed;
}

bool signatureMatches(const ParsedBlock& block, const QByteArray& signedDigest) {
    if (block.claimed.publicKey.size() != kPublicKeySize ||
        block.signature.size() != kSignatureSize || signedDigest.size() != kDigestSize)
        return false;
    const QByteArray message = signedMessage(signedDigest, block.signedPrefix);
    try {
        const CryptoPP::ed25519Verifier verifier(bytesOf(block.claimed.publicKey));
        return verifier.VerifyMessage(bytesOf(message), size_t(message.size()),
                                      bytesOf(block.signature), size_t(block.signature.size()));
    } catch (const CryptoPP::Exception&) {
        return false;  // a key that is no curve point
    }
}

QString keyFingerprint(const QByteArray& publicKey) {
    return QString::fromLatin1(publicKey.first(qMin<qsizetype>(8, publicKey.size())).toHex());
}

}  // namespace platform::trust
