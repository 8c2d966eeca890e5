#include "platform/trust/TrustResult.h"

namespace platform::trust {

QString statusName(TrustStatus status) {
    switch (status) {
        case TrustStatus::Verified:
            return QStringLiteral("verified");
        case TrustStatus::CannotOpen:
            return QStringLiteral("cannot-open");
        case TrustStatus::NotRegularFile:
            return QStringLiteral("not-regular-file");
        case TrustStatus::ReadFailed:
            return QStringLiteral("read-failed");
        case TrustStatus::TooLarge:
            return QStringLiteral("too-large");
        case TrustStatus::EmptyFile:
            return QStringLiteral("empty-file");
        case TrustStatus::NoSignature:
            return QStringLiteral("no-signature");
        case TrustStatus::TrailingBytes:
            return QStringLiteral("trailing-bytes");
        case TrustStatus::TruncatedBlock:
            return QStringLiteral("truncated-block");
        case TrustStatus::MalformedBlock:
            return QStringLiteral("malformed-block");
        case TrustStatus::UnsupportedVersion:
            return QStringLiteral("unsupported-version");
        case TrustStatus::SecondBlock:
            return QStringLiteral("second-block");
        case TrustStatus::BadSignature:
            return QStringLiteral("bad-signature");
        case TrustStatus::OtherPublisher:
            return QStringLiteral("other-publisher");
        case TrustStatus::NoTrustedPublisher:
            return QStringLiteral("no-trusted-publisher");
    }
    return QStringLiteral("unknown");
}

}  // namespace platform::trust
