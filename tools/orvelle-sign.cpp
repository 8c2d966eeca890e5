// orvelle-sign: makes signing keys, signs program files with the block that platform/trust
// checks, and checks signed files, for the build and for scripts.
//
//   orvelle-sign --make-key KEYFILE
//   orvelle-sign --key KEYFILE --publisher NAME [--output OUTPUT] FILE
//   orvelle-sign --verify [--same-as REFERENCE] FILE
//
// Exit code 0 on success, 1 when a check refuses a file or an operation fails, 2 on a usage
// error.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

#include "platform/files/FileVersion.h"
#include "platform/files/ModulePath.h"
#include "platform/trust/ProgramVerifier.h"
#include "platform/trust/SignatureBlock.h"
#include "platform/trust/SigningKey.h"

using namespace platform::trust;

namespace {

// Runs one job per call, making a key, signing a file or checking one, which main picks from the
// options given. Signing appends a block to the input's bytes and checks the result with
// checkSignature before the output replaces anything. A check ends in report, which turns a
// TrustResult into one printed line and an exit code. The jobs share no state; each returns its
// exit code to main, with errors going to stderr and results to stdout.
constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// Writes UTF-8 whatever the locale is, so names and paths in the output do not depend on the
// user's settings.
void print(FILE* stream, const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// Returns the exit code as well, so a caller can report an error and leave in one return
// statement.
int failure(const QString& text) {
    print(stderr, QStringLiteral("orvelle-sign: ") + text);
    return kFailure;
}

int makeKey(const QString& path) {
    QString error;
    const SigningKey key = SigningKey::generate();
    if (!key.save(path, &error))
        return failure(error);
    // Only the public half is printed, on stdout, where a script can capture it; the private key
    // goes to the key file alone.
    print(stdout,
          QStringLiteral("public key %1").arg(QString::fromLatin1(key.publicKey().toHex())));
    return kSuccess;
}

// Writes the signed file next to its final name and renames it into place, so a program is
// never seen half written; the signed bytes are checked before the rename.
int sign(const QString& keyPath, const QString& publisher, const QString& input,
         const QString& output) {
    QString error;
    const auto key = SigningKey::load(keyPath, &error);
    if (!key)
        return failure(error);
    if (!isValidPublisherName(publisher))
        return failure(QStringLiteral("\"%1\" is no publisher name: 1 to %2 bytes of UTF-8 "
                                      "without control characters")
                           .arg(publisher)
                           .arg(kMaxPublisherNameSize));
    // The input is read whole before the output is opened, because main passes the same path for
    // both when --output is absent.
    QFile file(input);
    if (!QFileInfo(input).isFile() || !file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("cannot read %1").arg(input));
    const QByteArray bytes = file.readAll();
    // A second block would cover the first one as if it were program data, so a signed file is
    // refused instead of being signed again.
    if (endsWithSignatureBlock(bytes))
        return failure(QStringLiteral("%1 is signed already; sign the unsigned file").arg(input));

    QSaveFile signedFile(output);
    // The flush matters because the check below reads through the file handle and would miss bytes
    // still in the buffer. Copying the permissions keeps a program executable after the rename. A
    // write that fails returns -1, which is below kBlockFixedSize.
    if (!signedFile.open(QIODevice::WriteOnly) || signedFile.write(bytes) != bytes.size() ||
        signedFile.write(makeSignatureBlock(bytes, publisher, *key)) < kBlockFixedSize ||
        !signedFile.flush() || !signedFile.setPermissions(file.permissions()))
        return failure(QStringLiteral("cannot write %1: %2").arg(output, signedFile.errorString()));
    const TrustResult check = checkSignature(signedFile.handle());
    // A valid signature is not enough: the name and the public key read back must be the ones just
    // signed with. Returning here skips commit, so QSaveFile drops its temporary file and an
    // existing output stays as it was.
    if (!check.verified() || check.publisher != Publisher{publisher, key->publicKey()})
        return failure(QStringLiteral("the signed file does not verify: %1").arg(check.reason));
    if (!signedFile.commit())
        return failure(QStringLiteral("cannot write %1: %2").arg(output, signedFile.errorString()));
    return kSuccess;
}

// The status picks both the stream and the exit code, so a script can rely on the code and still
// show the reason from stderr.
int report(const QString& path, const TrustResult& result) {
    const QString line =
        QStringLiteral("%1: %2: %3").arg(path, statusName(result.status), result.reason);
    print(result.verified() ? stdout : stderr, line);
    return result.verified() ? kSuccess : kFailure;
}

// With a reference, the check that a program makes before it starts a file: the file must
// come from the reference's publisher.
int verify(const QString& path, const QString& reference) {
    // Without --same-as the reference is empty, and a verified signature is enough, whichever
    // publisher it names.
    if (reference.isEmpty())
        return report(path, checkSignature(path));
    // The reference has to verify first, since its publisher is what the file is measured against.
    // If it does not, the line printed names the reference and not the file.
    const TrustResult trusted = checkSignature(reference);
    if (!trusted.verified())
        return report(reference, trusted);
    return report(path, verifyProgram(path, trusted.publisher).result());
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    // The version is set before parsing because showVersion prints the application's version. If
    // the record cannot be read, the version stays unset and the other jobs still work.
    platform::FileVersionInfo version;
    if (platform::readFileVersion(platform::modulePath(), version))
        QCoreApplication::setApplicationVersion(platform::formatFileVersion(version));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Signs program files and checks signed ones."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption makeKeyOption(
        QStringLiteral("make-key"), QStringLiteral("Make a new key pair in <file> (mode 0600)."),
        QStringLiteral("file"));
    const QCommandLineOption keyOption(QStringLiteral("key"),
                                       QStringLiteral("Sign with the private key in <file>."),
                                       QStringLiteral("file"));
    const QCommandLineOption publisherOption(QStringLiteral("publisher"),
                                             QStringLiteral("The publisher name to sign with."),
                                             QStringLiteral("name"));
    const QCommandLineOption outputOption(QStringLiteral("output"),
                                          QStringLiteral("Write the signed file to <file>."),
                                          QStringLiteral("file"));
    const QCommandLineOption verifyOption(QStringLiteral("verify"),
                                          QStringLiteral("Check the file's signature."));
    const QCommandLineOption sameAsOption(
        QStringLiteral("same-as"),
        QStringLiteral("With --verify: the file must come from the publisher of <program>."),
        QStringLiteral("program"));
    parser.addOptions(
        {makeKeyOption, keyOption, publisherOption, outputOption, verifyOption, sameAsOption});
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("The file to sign or check."));
    // parse is used instead of process, which would exit by itself with its own code on a bad
    // option; this way the code is 2. The price is that help and version have to be handled by
    // hand below, and both show functions end the program.
    if (!parser.parse(application.arguments())) {
        print(stderr, parser.errorText());
        return kUsageError;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(kSuccess);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    const QStringList files = parser.positionalArguments();
    // Each job tests for the options that would contradict it, so --verify together with --key or
    // --make-key matches no branch and ends in the help text with code 2.
    if (parser.isSet(makeKeyOption) && files.isEmpty() && !parser.isSet(verifyOption))
        return makeKey(parser.value(makeKeyOption));
    if (parser.isSet(verifyOption) && files.size() == 1 && !parser.isSet(keyOption))
        return verify(files.first(), parser.value(sameAsOption));
    if (parser.isSet(keyOption) && parser.isSet(publisherOption) && files.size() == 1 &&
        !parser.isSet(verifyOption)) {
        // Without --output the signed file takes the place of the input.
        const QString output =
            parser.isSet(outputOption) ? parser.value(outputOption) : files.first();
        return sign(parser.value(keyOption), parser.value(publisherOption), files.first(), output);
    }
    print(stderr, parser.helpText());
    return kUsageError;
}
