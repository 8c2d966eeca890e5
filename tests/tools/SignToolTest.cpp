// orvelle-sign, run as the build and scripts run it; OpenSSL as the independent reader of its
// keys and signatures.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include "platform/trust/ProgramVerifier.h"
#include "platform/trust/SignatureBlock.h"
#include "tests/common/TestEnvironment.h"

using namespace platform::trust;

namespace {

// The result of one process. run() fills it by position and gives -1 as the exit code of a program
// that crashed, which none of the tests here expects.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Used for the signing tool, for openssl and for the signed programs themselves; the environment
// can be replaced because the last need a variable of their own. It returns a value and so can
// only use EXPECT: after a timeout the failure is recorded and the test goes on.
ToolRun run(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

ToolRun signTool(const QStringList& arguments) {
    return run(QStringLiteral(SIGN_TOOL), arguments);
}

QString pathOf(const QString& name) {
    return testenv::root() + u'/' + name;
}

// The mask drops the file type and keeps the permission bits: 0100600 becomes 0600. A file that
// cannot be read gives -1, which equals no mode.
int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The mode is set after writing because the umask cuts the mode of a newly created file, while
// chmod sets exactly the bits it is given.
QString writeFile(const QString& name, const QByteArray& bytes, int mode) {
    const QString path = pathOf(name);
    testenv::writeFile(path, bytes);
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
    return path;
}

// A new key file made by the tool, and its public key.
std::pair<QString, QByteArray> makeKey(const QString& name) {
    // The tool does not replace a key file, so each call needs a name that is not yet taken in the
    // test root; two tests sharing one would fail here.
    const QString path = pathOf(name);
    const ToolRun made = signTool({QStringLiteral("--make-key"), path});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    // sizeof counts the terminator, so it is 11 for "public key": the ten letters and the blank
    // after them are skipped. What remains is hex, two digits for each byte of the key.
    return {path, QByteArray::fromHex(made.out.trimmed().mid(sizeof("public key")))};
}

// `more` comes after the file, so the tool must also accept options such as --output behind it.
ToolRun sign(const QString& key, const QString& file, const QStringList& more = {}) {
    return signTool(QStringList{QStringLiteral("--key"), key, QStringLiteral("--publisher"),
                                QStringLiteral("Orvelle"), file} +
                    more);
}

TEST(SignTool, MakesAKeyOfModeSixHundredThatOpenSslReadsAndNeverReplacesOne) {
    const auto [key, publicKey] = makeKey(QStringLiteral("new.pem"));
    EXPECT_EQ(publicKey.size(), kPublicKeySize);
    EXPECT_EQ(modeOf(key), 0600);
    const ToolRun openssl =
        run(QStringLiteral("openssl"),
            {QStringLiteral("pkey"), QStringLiteral("-in"), key, QStringLiteral("-pubout"),
             QStringLiteral("-outform"), QStringLiteral("DER")});
    ASSERT_EQ(openssl.exitCode, 0) << openssl.err.toStdString();
    EXPECT_EQ(openssl.out.right(kPublicKeySize), publicKey);  // SubjectPublicKeyInfo ends in it

    // A key that was overwritten could not be brought back, so the second call must fail and leave
    // the bytes of the first key alone.
    const QByteArray before = testenv::readFile(key);
    const ToolRun again = signTool({QStringLiteral("--make-key"), key});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_FALSE(again.err.isEmpty());
    EXPECT_EQ(testenv::readFile(key), before);
}

TEST(SignTool, SignsInPlaceOrIntoAnOutputKeepingTheModeAndTheProgramRuns) {
    const auto [key, publicKey] = makeKey(QStringLiteral("sign.pem"));
    const QByteArray program = testenv::readFile(QStringLiteral(TRUST_RECORDER));

    // 0750 here and 0755 below differ, so a tool that gave every result one fixed mode would fail
    // on one of the two. The output is a new file and can have its mode only from the input.
    const QString inPlace = writeFile(QStringLiteral("in-place"), program, 0750);
    ASSERT_EQ(sign(key, inPlace).exitCode, 0);
    const QString input = writeFile(QStringLiteral("input"), program, 0755);
    const QString output = pathOf(QStringLiteral("output"));
    ASSERT_EQ(sign(key, input, {QStringLiteral("--output"), output}).exitCode, 0);

    // With --output the input must stay unsigned; only the copy gets the block.
    EXPECT_EQ(testenv::readFile(input), program);
    for (const auto& [path, mode] : {std::pair{inPlace, 0750}, std::pair{output, 0755}}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = testenv::readFile(path);
        // Signing only appends: the program's own bytes stay in front, and behind them come the
        // fixed part of the block and the name, seven bytes for "Orvelle".
        EXPECT_TRUE(bytes.startsWith(program));
        EXPECT_EQ(bytes.size(), program.size() + kBlockFixedSize + 7);
        EXPECT_EQ(modeOf(path), mode);
        // Checked by the library in this process and not by the tool's own --verify. The publisher
        // must match in both name and key.
        const TrustResult result = checkSignature(path);
        EXPECT_TRUE(result.verified()) << result.reason.toStdString();
        EXPECT_EQ(result.publisher, (Publisher{QStringLiteral("Orvelle"), publicKey}));
        // The appended block does not keep the program from running.
        const QString record = path + QStringLiteral(".record");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The variable tells the program where to leave its record. That file shows that the
        // program did its work, which an exit code of 0 alone would not.
        environment.insert(QStringLiteral("TRUST_RECORD"), record);
        EXPECT_EQ(run(path, {}, environment).exitCode, 0);
        EXPECT_TRUE(QFile::exists(record));
    }
}

TEST(SignTool, RefusesToSignAndLeavesTheFileAsItWas) {
    const auto [key, publicKey] = makeKey(QStringLiteral("refuse.pem"));
    const QByteArray keyText = testenv::readFile(key);
    // The same key text that signs well from the 0600 file, so only the wider mode can be the
    // reason for refusing it.
    const QString openKey = writeFile(QStringLiteral("open.pem"), keyText, 0640);
    const QString noKey = writeFile(QStringLiteral("no-key.pem"), "not a key\n", 0600);
    const QString signedFile = writeFile(QStringLiteral("signed"), "bytes", 0644);
    ASSERT_EQ(sign(key, signedFile).exitCode, 0);
    // An empty `file` stands for a fresh unsigned one, made in the loop. Only the first case
    // brings its own, because there the file is what has to be refused. The other cases differ
    // from a good call in one thing each, the key file or the name.
    const struct {
        const char* name;
        QStringList arguments;
        QString file;
    } cases[] = {
        {"signed already",
         {QStringLiteral("--key"), key, QStringLiteral("--publisher"), QStringLiteral("Orvelle")},
         signedFile},
        {"key open to others",
         {QStringLiteral("--key"), openKey, QStringLiteral("--publisher"),
          QStringLiteral("Orvelle")},
         QString()},
        {"no key in the key file",
         {QStringLiteral("--key"), noKey, QStringLiteral("--publisher"), QStringLiteral("Orvelle")},
         QString()},
        {"missing key file",
         {QStringLiteral("--key"), pathOf(QStringLiteral("missing.pem")),
          QStringLiteral("--publisher"), QStringLiteral("Orvelle")},
         QString()},
        {"name with a line break",
         {QStringLiteral("--key"), key, QStringLiteral("--publisher"),
          QStringLiteral("Orvelle\nWARN")},
         QString()},
        {"empty name",
         {QStringLiteral("--key"), key, QStringLiteral("--publisher"), QString()},
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case. If one case signed the file by mistake, the next would
        // otherwise be refused for being signed already and pass for the wrong reason.
        const QString file =
            c.file.isEmpty() ? writeFile(QStringLiteral("unsigned"), "bytes", 0644) : c.file;
        const QByteArray before = testenv::readFile(file);
        const ToolRun refused = signTool(c.arguments + QStringList{file});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_FALSE(refused.err.isEmpty());
        EXPECT_EQ(testenv::readFile(file), before);
    }
}

TEST(SignTool, VerifiesAFileAloneOrAgainstTheSameAsAReference) {
    const auto [key, publicKey] = makeKey(QStringLiteral("ours.pem"));
    const auto [otherKey, otherPublicKey] = makeKey(QStringLiteral("theirs.pem"));
    // The content includes the name, so no two files are alike. That way --same-as can match only
    // by publisher, not by equal bytes.
    const auto signedFile = [&](const QString& name, const QString& withKey) {
        const QString path = writeFile(name, "program " + name.toUtf8(), 0755);
        EXPECT_EQ(sign(withKey, path).exitCode, 0);
        return path;
    };
    const QString reference = signedFile(QStringLiteral("reference"), key);
    const QString ours = signedFile(QStringLiteral("ours"), key);
    const QString theirs = signedFile(QStringLiteral("theirs"), otherKey);
    QByteArray tamperedBytes = testenv::readFile(ours);
    // Changes the first letter from "p" to "P" and leaves the block whole: a signature is found
    // but does not fit, which must read as bad-signature and not as no-signature.
    tamperedBytes[0] = 'P';
    const QString tampered = writeFile(QStringLiteral("tampered"), tamperedBytes, 0755);
    const QString unsignedFile = writeFile(QStringLiteral("unsigned"), "program", 0755);
    const QString sameAs = QStringLiteral("--same-as");
    const QString verify = QStringLiteral("--verify");

    // --same-as takes the reference as its value, and the file to check follows. When the
    // reference itself is unsigned, the message must name the reference, as in the last case,
    // although the checked file is good.
    const struct {
        QStringList arguments;
        int exitCode;
        QByteArray output;  // stdout when 0, stderr otherwise
    } cases[] = {
        {{verify, ours}, 0, ours.toUtf8() + ": verified: signed by \"Orvelle\" (key "},
        {{verify, tampered}, 1, tampered.toUtf8() + ": bad-signature: "},
        {{verify, unsignedFile}, 1, unsignedFile.toUtf8() + ": no-signature: "},
        {{verify, sameAs, reference, ours}, 0, ours.toUtf8() + ": verified: "},
        {{verify, sameAs, reference, theirs}, 1, theirs.toUtf8() + ": other-publisher: "},
        {{verify, sameAs, unsignedFile, ours}, 1, unsignedFile.toUtf8() + ": no-signature: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const ToolRun verified = signTool(c.arguments);
        EXPECT_EQ(verified.exitCode, c.exitCode);
        // The stream is chosen by the expected exit code, not the actual one, so a result printed
        // to the wrong stream fails as well.
        const QByteArray& output = c.exitCode == 0 ? verified.out : verified.err;
        // Only the start is compared, since what follows, such as the key, differs from run to
        // run.
        EXPECT_TRUE(output.startsWith(c.output)) << output.toStdString();
    }
}

// The block read by its documented layout, the message built by the documented rule, and
// the signature checked by OpenSSL: plain Ed25519, with a key that OpenSSL made.
TEST(SignTool, SignsWithAnOpenSslKeyAsOpenSslVerifiesByTheDocumentedLayout) {
    const QString key = pathOf(QStringLiteral("openssl.pem"));
    ASSERT_EQ(
        run(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                        QStringLiteral("ed25519"), QStringLiteral("-out"), key})
            .exitCode,
        0);
    ::chmod(QFile::encodeName(key).constData(), 0600);
    // OpenSSL gets only the public half for its check, so the signature has to hold without the
    // private key.
    const QString publicKeyFile = pathOf(QStringLiteral("openssl-public.pem"));
    ASSERT_EQ(run(QStringLiteral("openssl"),
                  {QStringLiteral("pkey"), QStringLiteral("-in"), key, QStringLiteral("-pubout"),
                   QStringLiteral("-out"), publicKeyFile})
                  .exitCode,
              0);
    const QByteArray content = "any program bytes\n";
    const QString file = writeFile(QStringLiteral("by-openssl-key"), content, 0644);
    ASSERT_EQ(sign(key, file).exitCode, 0);

    const QByteArray bytes = testenv::readFile(file);
    // The content is still in front, so the block starts where it ends.
    const QByteArray block = bytes.mid(content.size());
    // Ends the test on failure, since the offsets below mean nothing without this mark.
    ASSERT_TRUE(block.startsWith("ORVLSIGN"));
    EXPECT_EQ(qFromLittleEndian<quint16>(block.constData() + 8), 1);
    // The name has no fixed size, so every offset after it moves with this number. For the 7 bytes
    // of "Orvelle" the signature starts at 44 + 7 = 51 and takes 64 bytes, up to 115.
    const quint16 nameSize = qFromLittleEndian<quint16>(block.constData() + 10);
    EXPECT_EQ(block.mid(12, nameSize), "Orvelle");
    // The block repeats its whole size near its end: with a name of 7 bytes the number stands at
    // 115 and says 127. Its four bytes and the eight of the end mark make up the last twelve, so a
    // reader can find the start of the block from the end of the file.
    EXPECT_EQ(qFromLittleEndian<quint32>(block.constData() + 108 + nameSize), 120 + nameSize);
    EXPECT_TRUE(block.endsWith("ORVLSEND"));
    EXPECT_EQ(block.size(), 120 + nameSize);

    // The length 23 takes in the terminator after the 22 letters, so a zero byte is part of the
    // message. After it come the 32 bytes of the content's hash and the block up to its signature,
    // here 51 bytes, 106 in all. The name is therefore signed too and cannot be changed
    // afterwards.
    const QByteArray message = QByteArray("Orvelle signed program", 23) +
                               QCryptographicHash::hash(content, QCryptographicHash::Sha256) +
                               block.first(44 + nameSize);
    const QString messageFile = writeFile(QStringLiteral("message"), message, 0644);
    const QString signatureFile =
        writeFile(QStringLiteral("signature"), block.mid(44 + nameSize, 64), 0644);
    // -rawin hands OpenSSL the message itself. Plain Ed25519 does its own hashing, so the input
    // must not be taken for a finished digest.
    const ToolRun openssl =
        run(QStringLiteral("openssl"),
            {QStringLiteral("pkeyutl"), QStringLiteral("-verify"), QStringLiteral("-pubin"),
             QStringLiteral("-inkey"), publicKeyFile, QStringLiteral("-rawin"),
             QStringLiteral("-in"), messageFile, QStringLiteral("-sigfile"), signatureFile});
    EXPECT_EQ(openssl.exitCode, 0) << openssl.out.toStdString() << openssl.err.toStdString();
}

}  // namespace
