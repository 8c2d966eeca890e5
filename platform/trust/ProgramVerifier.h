#pragma once

#include <QString>

#include "platform/files/UniqueFd.h"
#include "platform/trust/TrustResult.h"

namespace platform::trust {

// The largest file that is checked: the check keeps a copy of it in memory.
inline constexpr quint64 kMaxProgramSize = quint64(1) << 30;

// A program whose signature has been checked, held as a sealed in-memory copy (a memfd that
// can no longer be written, grown or shrunk) of the bytes that were checked. Starting the copy
// (startVerified) runs exactly those bytes, whatever happens to the file afterwards.
class VerifiedProgram {
public:
    VerifiedProgram() = default;
    // A refusal; only verifyProgram makes a verified program.
    explicit VerifiedProgram(TrustResult refusal) : m_result(std::move(refusal)) {}

    bool verified() const { return m_result.verified() && m_sealedCopy.valid(); }
    const TrustResult& result() const { return m_result; }
    // The sealed copy; -1 unless verified.
    int sealedCopy() const { return verified() ? m_sealedCopy.get() : -1; }

private:
    VerifiedProgram(TrustResult result, UniqueFd sealedCopy)
        : m_result(std::move(result)), m_sealedCopy(std::move(sealedCopy)) {}
    friend VerifiedProgram verifyProgram(int fd, const Publisher& trusted);

    TrustResult m_result;
    UniqueFd m_sealedCopy;
};

// Checks the file open at `fd` against `trusted`: all of its bytes are read through the
// descriptor (from offset 0, not its position) into a sealed copy, which must be a regular
// file's content ending in exactly one valid signature block by the same key and name as
// `trusted`. A null `trusted` is refused, so a program without a publisher of its own trusts
// nothing.
VerifiedProgram verifyProgram(int fd, const Publisher& trusted);

// The same for the file at `path`, opened once, here, without following into a FIFO's wait.
VerifiedProgram verifyProgram(const QString& path, const Publisher& trusted);

// Whether the file open at `fd` is validly signed by the publisher its block names
// (result().publisher), whoever that is.
TrustResult checkSignature(int fd);
TrustResult checkSignature(const QString& path);

// The running program's own signature, read through /proc/self/exe, opened once. When
// verified, its publisher is the one that a file this program starts must come from.
TrustResult checkOwnSignature();

}  // namespace platform::trust
