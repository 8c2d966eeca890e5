#pragma once

// Keys, signed programs and records shared by the trust tests. The keys are made by the test
// process; none is stored anywhere.

#include <sys/stat.h>

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QThread>

#include "platform/trust/SignatureBlock.h"
#include "platform/trust/SigningKey.h"
#include "platform/trust/StartVerified.h"
#include "tests/common/TestEnvironment.h"

namespace trusttest {

using platform::trust::Publisher;
using platform::trust::SigningKey;

inline const QString kPublisher = QStringLiteral("Orvelle");

inline const SigningKey& ourKey() {
    static const SigningKey key = SigningKey::generate();
    return key;
}

inline const SigningKey& foreignKey() {
    static const SigningKey key = SigningKey::generate();
    return key;
}

inline Publisher ourPublisher() {
    return {kPublisher, ourKey().publicKey()};
}

inline QByteArray signedWith(const QByteArray& bytes, const SigningKey& key = ourKey(),
                             const QString& publisher = kPublisher) {
    return bytes + platform::trust::makeSignatureBlock(bytes, publisher, key);
}

// The unsigned recorder program (trust_recorder.cpp).
inline QByteArray recorderBytes() {
    return testenv::readFile(QStringLiteral(TRUST_RECORDER));
}

inline QString pathOf(const QString& name) {
    return testenv::root() + u'/' + name;
}

// Writes an executable file under the test's folder and returns its path.
inline QString writeProgram(const QString& name, const QByteArray& bytes) {
    const QString path = pathOf(name);
    testenv::writeFile(path, bytes);
    ::chmod(QFile::encodeName(path).constData(), 0755);
    return path;
}

// A shell script that records `word` and its arguments as the recorder does; the "exit" keeps
// the shell from reading on into a signature block appended to it.
inline QByteArray recordingScript(const QByteArray& word = "script") {
    return "#!/bin/sh\nprintf '%s\\0' " + word +
           " \"$@\" > \"$TRUST_RECORD.part\" && mv \"$TRUST_RECORD.part\" \"$TRUST_RECORD\"\n"
           "exit 0\n";
}

// Starts the program with the recorder's record going to `record`.
inline bool startRecorded(const platform::trust::VerifiedProgram& program,
                          const QStringList& arguments, const QString& record,
                          QString* error = nullptr) {
    qputenv("TRUST_RECORD", QFile::encodeName(record));
    return platform::trust::startVerified(program, arguments, error);
}

// The argument vector recorded at `record`, once it is there; empty when it did not come.
inline QByteArrayList waitForRecord(const QString& record, int timeoutMs = 10000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!QFile::exists(record) && !deadline.hasExpired())
        QThread::msleep(10);
    QByteArrayList arguments = testenv::readFile(record).split('\0');
    arguments.removeLast();  // after the last NUL
    return arguments;
}

inline QByteArrayList encoded(const QStringList& arguments) {
    QByteArrayList list;
    for (const QString& argument : arguments)
        list << argument.toUtf8();
    return list;
}

}  // namespace trusttest
