#pragma once

#include <QString>

#include "platform/trust/ProgramVerifier.h"
#include "setup/payload/PayloadTrailer.h"

namespace setup {

// A setup program whose signature has been checked, held as the sealed copy of the bytes that
// were checked, and the payload it carries. Everything is read from that copy, so what is
// unpacked is what was signed, whatever happens to the file meanwhile.
class SetupImage {
public:
    // The setup program at `path`, which must be signed by `trusted`.
    static SetupImage load(const QString& path, const platform::trust::Publisher& trusted);
    // The running setup program, which must carry a valid signature of its own.
    static SetupImage loadOwn();

    bool isValid() const { return m_failure.isEmpty(); }
    // Why it cannot be used, in words for the member; empty when valid.
    const QString& failure() const { return m_failure; }

    const platform::trust::Publisher& publisher() const { return m_program.result().publisher; }
    int fd() const { return m_program.sealedCopy(); }
    quint64 size() const { return m_size; }
    const PayloadLocation& payload() const { return m_payload; }
    // The setup program's file version, "%d.%d.%d.%d"; empty without one.
    QString version() const;

private:
    SetupImage() = default;

    platform::trust::VerifiedProgram m_program;
    quint64 m_size = 0;
    PayloadLocation m_payload;
    QString m_failure;
};

}  // namespace setup
