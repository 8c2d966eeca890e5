#pragma once

#include <QByteArray>
#include <QString>

namespace platform::trust {

// Who signed a file: the name and the Ed25519 public key (32 bytes) of its signature block.
struct Publisher {
    QString name;
    QByteArray publicKey;

    bool isNull() const { return publicKey.isEmpty(); }
    friend bool operator==(const Publisher&, const Publisher&) = default;
};

enum class TrustStatus {
    Verified,        // validly signed (and, where a publisher was given, by that one)
    CannotOpen,      // the name could not be opened (missing, no permission)
    NotRegularFile,  // a folder, FIFO, device or socket
    ReadFailed,      // reading through the descriptor failed
    TooLarge,        // more than kMaxProgramSize bytes
    EmptyFile,
    NoSignature,         // the file does not end in a signature block
    TrailingBytes,       // a signature block, followed by other bytes
    TruncatedBlock,      // a signature block that was cut short
    MalformedBlock,      // the block's fields contradict each other
    UnsupportedVersion,  // a block of a format version this reader does not know
    SecondBlock,         // a block signs bytes that themselves end in a block
    BadSignature,        // the signature does not fit the bytes, the name or the key
    OtherPublisher,      // validly signed, but not by the trusted publisher
    NoTrustedPublisher,  // nothing to compare with: the running program carries no valid block
};

// The outcome of a check. `reason` is one line without line breaks, for a log; `publisher` is
// set only once the signature itself has been verified, so it never names an unproven signer.
struct TrustResult {
    TrustStatus status = TrustStatus::ReadFailed;
    QString reason;
    Publisher publisher;

    bool verified() const { return status == TrustStatus::Verified; }
};

// A short, stable name of the status for scripts and tests ("verified", "no-signature", ...).
QString statusName(TrustStatus status);

}  // namespace platform::trust
