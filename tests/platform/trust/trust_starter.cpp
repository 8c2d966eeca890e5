// trust-starter FILE ARGUMENT...: what the updater does with a download, as a program of its
// own. Trusts the publisher of its own file, checks FILE against it and starts FILE with the
// argument vector FILE ARGUMENT..., then ends at once. Prints "own: STATUS NAME KEY" (the key
// in hexadecimal), then "refused: STATUS: REASON" and exit code 1 when FILE is refused, or
// "started" and 0; 2 when the start fails.

#include <cstdio>

#include <QStringList>

#include "platform/trust/ProgramVerifier.h"
#include "platform/trust/StartVerified.h"

using namespace platform::trust;

namespace {

void print(const QString& line) {
    std::puts(line.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 3;
    const TrustResult own = checkOwnSignature();
    print(QStringLiteral("own: %1 %2 %3")
              .arg(statusName(own.status), own.publisher.name,
                   QString::fromLatin1(own.publisher.publicKey.toHex())));
    const QString file = QString::fromLocal8Bit(argv[1]);
    const VerifiedProgram program = verifyProgram(file, own.publisher);
    if (!program.verified()) {
        print(QStringLiteral("refused: %1: %2")
                  .arg(statusName(program.result().status), program.result().reason));
        return 1;
    }
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString error;
    if (!startVerified(program, arguments, &error)) {
        print(QStringLiteral("failed: ") + error);
        return 2;
    }
    print(QStringLiteral("started"));
    return 0;
}
