#pragma once

// The signature block that follows a signed program's own bytes, format version 1:
//
//   offset  size  field
//   0       8     header magic "ORVLSIGN"
//   8       2     format version: 1
//   10      2     length P of the publisher name: 1 to 256
//   12      P     publisher name: UTF-8 without control, format or line-separator characters
//   12+P    32    Ed25519 public key
//   44+P    64    Ed25519 signature
//   108+P   4     block length L = 120 + P: the whole block, this field and the magic included
//   112+P   8     trailer magic "ORVLSEND"
//
// Integers are little-endian. The signed bytes are all the bytes of the file before the block.
// The signature is Ed25519 (RFC 8032) over the message
//
//   "Orvelle signed program" NUL || SHA-256(signed bytes) || block bytes 0 to 44+P
//
// so it covers the file, the format version, the publisher name and the key; the prefix keeps a
// signature from serving any other use of the key. A reader finds the block from the end: the
// trailer magic in the last 8 bytes, the length L before it, the header L bytes before the end.
// The trailer keeps this layout in every version, so every reader finds a block. A file
// carries exactly one block: when the signed bytes themselves end in a trailer magic (a file
// signed twice), the file is refused, and the signer refuses to sign such a file.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "platform/trust/TrustResult.h"

namespace platform::trust {

class SigningKey;

inline constexpr quint16 kBlockVersion = 1;
inline constexpr qsizetype kBlockFixedSize = 120;
inline constexpr qsizetype kMaxPublisherNameSize = 256;
inline constexpr qsizetype kMaxBlockSize = kBlockFixedSize + kMaxPublisherNameSize;
inline constexpr qsizetype kPublicKeySize = 32;
inline constexpr qsizetype kSignatureSize = 64;
inline constexpr qsizetype kDigestSize = 32;

// How many of a file's last bytes parseSignatureBlock wants: the block, the bytes before it
// for the second-block test, and room to tell trailing bytes and a cut block from no block.
inline constexpr qsizetype kTailSize = 64 * 1024;

// 1 to 256 bytes of UTF-8 without control, format or line-separator characters: the name ends
// up in log lines, where such characters could forge or hide a line.
bool isValidPublisherName(const QString& name);

// True when `bytes` end in a signature block's trailer magic.
bool endsWithSignatureBlock(QByteArrayView bytes);

// The block that signs `signedBytes` with `key` in the name of `publisher`; empty when
// isValidPublisherName refuses the name.
QByteArray makeSignatureBlock(QByteArrayView signedBytes, const QString& publisher,
                              const SigningKey& key);

// What the block at the end of a file claims; its signature is not checked yet.
struct ParsedBlock {
    quint64 signedSize = 0;  // the bytes before the block
    Publisher claimed;
    QByteArray signedPrefix;  // block bytes 0 to 44+P, part of the signed message
    QByteArray signature;
};

// Reads the block at the end of a file of `fileSize` bytes from `tail`, its last
// min(fileSize, kTailSize) bytes. Null, with `failure` saying why, unless the file ends in
// exactly one well-formed block of a known version.
std::optional<ParsedBlock> parseSignatureBlock(QByteArrayView tail, quint64 fileSize,
                                               TrustResult& failure);

// Whether the block's signature is its claimed key's signature of signed bytes whose SHA-256 is
// `signedDigest`.
bool signatureMatches(const ParsedBlock& block, const QByteArray& signedDigest);

// The public key in hexadecimal, shortened to its first 8 bytes: enough to tell keys apart in
// a log line.
QString keyFingerprint(const QByteArray& publicKey);

}  // namespace platform::trust
