// Starting a verified program: what runs, with what, and that it is the bytes that were checked.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <functional>

#include "platform/files/UniqueFd.h"
#include "platform/trust/ProgramVerifier.h"
#include "platform/trust/StartVerified.h"
#include "tests/platform/trust/TrustTestFiles.h"

using namespace platform::trust;
using namespace trusttest;

namespace {

TEST(StartVerified, RunsTheProgramDetachedWithExactlyTheArgumentsGiven) {
    const VerifiedProgram program =
        verifyProgram(writeProgram("setup", signedWith(recorderBytes())), ourPublisher());
    ASSERT_TRUE(program.verified());
    const QString record = pathOf("setup.record");
    const QStringList arguments = {QStringLiteral("/home/member/MiruonSetup"), QStringLiteral("/S"),
                                   QStringLiteral("two words"), QString(),
                                   QStringLiteral("미르온")};
    // A descriptor this process leaves open across exec must not reach the program.
    const platform::UniqueFd inheritable(::open("/dev/null", O_RDONLY));

    QString error;
    ASSERT_TRUE(startRecorded(program, arguments, record, &error)) << error.toStdString();

    EXPECT_EQ(waitForRecord(record), encoded(arguments));
    const QByteArrayList process = testenv::readFile(record + ".process").split('\n');
    EXPECT_EQ(process.value(0), "fds 0 1 2");
    EXPECT_NE(process.value(1), "session " + QByteArray::number(::getsid(0)));
    // Not a child of ours, and no child left behind.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(StartVerified, RunsTheCheckedBytesWhateverHappensToTheFileAfterTheCheck) {
    const struct {
        const char* name;
        std::function<void(const QString& path, const QByteArray& bytes)> swap;
    } swaps[] = {
        {"rewritten in place",
         [](const QString& path, const QByteArray& bytes) { testenv::writeFile(path, bytes); }},
        {"replaced by rename",
         [](const QString& path, const QByteArray& bytes) {
             const QString other = writeProgram(QStringLiteral("replacement"), bytes);
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                                QFile::encodeName(path).constData()),
                       0);
         }},
    };
    // The replacement is itself signed by the trusted publisher: only checking and starting
    // the same bytes tells the two apart.
    const QByteArray replacement = signedWith(recordingScript("swapped"));
    for (const auto& swap : swaps) {
        SCOPED_TRACE(swap.name);
        const QString path = writeProgram(QStringLiteral("download"), signedWith(recorderBytes()));
        const QString record =
            pathOf(QStringLiteral("%1.record").arg(swap.name).replace(u' ', u'-'));
        const platform::UniqueFd fd(
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
        const VerifiedProgram program = verifyProgram(fd.get(), ourPublisher());
        ASSERT_TRUE(program.verified());

        swap.swap(path, replacement);
        ASSERT_TRUE(verifyProgram(path, ourPublisher()).verified());
        ASSERT_TRUE(startRecorded(program, {path, QStringLiteral("/S")}, record));

        EXPECT_EQ(waitForRecord(record), encoded({path, QStringLiteral("/S")}));
    }
}

TEST(StartVerified, RunsASignedScriptThroughItsInterpreter) {
    const VerifiedProgram program =
        verifyProgram(writeProgram("setup.sh", signedWith(recordingScript())), ourPublisher());
    ASSERT_TRUE(program.verified());
    const QString record = pathOf("script.record");

    QString error;
    ASSERT_TRUE(
        startRecorded(program, {QStringLiteral("setup.sh"), QStringLiteral("/S")}, record, &error))
        << error.toStdString();

    // The interpreter drops the name the script was given: $0 is the copy's /dev/fd path.
    EXPECT_EQ(waitForRecord(record), (QByteArrayList{"script", "/S"}));
}

// The updater's own check, made by a signed program of its own: it trusts the publisher of
// the file it runs from and starts what that publisher signed, and nothing else.
TEST(StartVerified, AProgramStartsOnlyWhatItsOwnPublisherSigned) {
    const QByteArray starter = testenv::readFile(QStringLiteral(TRUST_STARTER));
    const QByteArray ourKeyHex = ourKey().publicKey().toHex();
    const struct {
        const char* name;
        QByteArray starter;
        QByteArray target;
        int exitCode;
        QByteArray output;
    } cases[] = {
        {"same publisher", signedWith(starter), signedWith(recorderBytes()), 0,
         "own: verified Orvelle " + ourKeyHex + "\nstarted\n"},
        {"other publisher", signedWith(starter), signedWith(recorderBytes(), foreignKey()), 1,
         "own: verified Orvelle " + ourKeyHex + "\nrefused: other-publisher: "},
        {"unsigned starter", starter, signedWith(recorderBytes()), 1,
         "own: no-signature  \nrefused: no-trusted-publisher: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name).replace(u' ', u'-');
        const QString target = writeProgram(name + ".setup", c.target);
        const QString record = pathOf(name + ".record");
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TRUST_RECORD"), record);
        environment.insert(QStringLiteral("TRUST_RECORDER_DELAY_MS"), QStringLiteral("1000"));
        process.setProcessEnvironment(environment);
        process.start(writeProgram(name + ".starter", c.starter), {target, QStringLiteral("/S")});
        ASSERT_TRUE(process.waitForFinished(30000));

        EXPECT_EQ(process.exitCode(), c.exitCode);
        const QByteArray output = process.readAllStandardOutput();
        EXPECT_TRUE(output.startsWith(c.output)) << output.toStdString();
        if (c.exitCode == 0) {
            // The started program outlives its starter.
            EXPECT_FALSE(QFile::exists(record));
            EXPECT_EQ(waitForRecord(record), encoded({target, QStringLiteral("/S")}));
        }
    }
    // Long enough for a wrongly started program to have recorded.
    QThread::msleep(1500);
    EXPECT_FALSE(QFile::exists(pathOf("other-publisher.record")));
    EXPECT_FALSE(QFile::exists(pathOf("unsigned-starter.record")));
}

}  // namespace
