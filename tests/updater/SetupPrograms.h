#pragma once

// Setup programs for the updater's tests, made from the stand-in that the build signs
// (miruon-setup-standin) and from scripts signed here with the build's own key, which also
// signs the updater: signed ones that run, and the ways a file can fail the check.

#include <QByteArray>
#include <QString>

#include "platform/trust/SignatureBlock.h"
#include "platform/trust/SigningKey.h"
#include "tests/common/TestEnvironment.h"

namespace setuptest {

inline const platform::trust::SigningKey& buildKey() {
    static const platform::trust::SigningKey key = [] {
        auto loaded = platform::trust::SigningKey::load(QStringLiteral(SIGNING_KEY_FILE));
        return loaded ? std::move(*loaded) : platform::trust::SigningKey::generate();
    }();
    return key;
}

inline QByteArray signedWith(const QByteArray& bytes, const platform::trust::SigningKey& key) {
    return bytes + platform::trust::makeSignatureBlock(
                       bytes, QString::fromUtf8(ORVELLE_PUBLISHER_NAME), key);
}

// The signed stand-in as the build made it: it records its argument vector, one element a
// line, in $MIRUON_SETUP_RECORD.
inline QByteArray standIn() {
    return testenv::readFile(QStringLiteral(SETUP_STANDIN));
}

// A signed script of exactly `size` bytes that records "/S"-style arguments as the stand-in
// does (its $0 is the interpreter's, so only the arguments).
inline QByteArray signedScript(qsizetype size) {
    QByteArray script =
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$MIRUON_SETUP_RECORD.part\" && "
        "mv \"$MIRUON_SETUP_RECORD.part\" \"$MIRUON_SETUP_RECORD\"\nexit 0\n#";
    const qsizetype block = signedWith({}, buildKey()).size();
    script += QByteArray(size - block - script.size() - 1, 'x') + '\n';
    return signedWith(script, buildKey());
}

// How a setup program fails the check.
enum class Damage { Unsigned, Tampered, TruncatedBlock, ForeignKey };

inline QByteArray damaged(Damage damage) {
    const QByteArray good = standIn();
    const qsizetype block = signedWith({}, buildKey()).size();
    const QByteArray program = good.left(good.size() - block);
    switch (damage) {
        case Damage::Unsigned:
            return program;
        case Damage::Tampered: {
            QByteArray changed = good;
            changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x01);
            return changed;
        }
        case Damage::TruncatedBlock:
            // A download cut off inside the block.
            return good.chopped(10);
        case Damage::ForeignKey:
            return signedWith(program, platform::trust::SigningKey::generate());
    }
    return {};
}

}  // namespace setuptest
