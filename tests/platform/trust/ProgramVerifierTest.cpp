// The check of a signed program: what it accepts, and every way it refuses.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QtEndian>
#include <functional>

#include "platform/files/UniqueFd.h"
#include "platform/trust/ProgramVerifier.h"
#include "platform/trust/StartVerified.h"
#include "tests/platform/trust/TrustTestFiles.h"

using namespace platform::trust;
using namespace trusttest;

namespace platform::trust {
// googletest finds PrintTo by argument-dependent lookup, so both overloads must stand in the
// namespace of the types they print.
void PrintTo(TrustStatus status, std::ostream* out) {
    *out << statusName(status).toStdString();
}
void PrintTo(const Publisher& publisher, std::ostream* out) {
    *out << '"' << publisher.name.toStdString() << "\" "
         << publisher.publicKey.toHex().toStdString();
}
}  // namespace platform::trust

namespace {

// The offset of the signature block in a file signed with our publisher name.
qsizetype blockStart(const QByteArray& signedFile) {
    // The block is a fixed part plus the name's UTF-8 bytes, 7 for "Orvelle". A file signed under
    // a name of another length would give a wrong offset.
    return signedFile.size() - kBlockFixedSize - kPublisher.toUtf8().size();
}

// Takes the array by value, so the caller's bytes stay as they were. The XOR changes the lowest
// bit, so the byte always differs: 'p' (0x70) becomes 'q' (0x71).
QByteArray flipped(QByteArray bytes, qsizetype at) {
    bytes[at] = char(bytes[at] ^ 0x01);
    return bytes;
}

TEST(ProgramVerifier, AcceptsAFileOfTheTrustedPublisherAsASealedCopyOfItsBytes) {
    const QByteArray program = signedWith(recorderBytes());
    const VerifiedProgram verified = verifyProgram(writeProgram("good", program), ourPublisher());

    ASSERT_TRUE(verified.verified()) << verified.result().reason.toStdString();
    EXPECT_EQ(verified.result().publisher, ourPublisher());
    EXPECT_TRUE(verified.result().reason.contains(kPublisher));
    // The copy is the file, and nobody can change it any more: not even through a descriptor
    // opened for writing.
    const int copy = verified.sealedCopy();
    // One byte more than the file holds, so a copy with anything added would make pread return
    // more than program.size().
    QByteArray copied(program.size() + 1, '\0');
    EXPECT_EQ(::pread(copy, copied.data(), size_t(copied.size()), 0), program.size());
    EXPECT_EQ(copied.first(program.size()), program);
    // Opening through /proc makes a new descriptor with write access of its own. The EPERM below
    // therefore comes from the seals on the file, not from the mode of the descriptor that
    // sealedCopy() returned.
    const platform::UniqueFd writable(
        ::open(QStringLiteral("/proc/self/fd/%1").arg(copy).toLocal8Bit().constData(), O_RDWR));
    ASSERT_TRUE(writable.valid());
    EXPECT_EQ(::pwrite(writable.get(), "x", 1, 0), -1);
    EXPECT_EQ(errno, EPERM);
    // Shrinking is barred by a different seal from writing, so it is tried separately.
    EXPECT_EQ(::ftruncate(writable.get(), 0), -1);
}

TEST(ProgramVerifier, ReadsTheWholeFileThroughTheDescriptorWhateverItsPosition) {
    const QString path = writeProgram("positioned", signedWith(recorderBytes()));
    const platform::UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    // A check that read on from offset 100 would miss the first 100 signed bytes and refuse a good
    // file. The second check uses the same descriptor, so it must not depend on where the first
    // one left the position either.
    ASSERT_EQ(::lseek(fd.get(), 100, SEEK_SET), 100);

    EXPECT_TRUE(verifyProgram(fd.get(), ourPublisher()).verified());
    EXPECT_EQ(checkSignature(fd.get()).publisher, ourPublisher());
}

// One way to be refused. makeFile runs inside the loop, just before the check, and gets a file
// name derived from the case's name.
struct Refusal {
    const char* name;
    std::function<QString(const QString& name)> makeFile;  // returns the path to check
    TrustStatus expected;
    // Overridden by the last case alone, which passes an empty Publisher to show that a good
    // signature is worth nothing without someone to trust.
    Publisher trusted = ourPublisher();
};

TEST(ProgramVerifier, RefusesToVerifyOrStartAnythingElseAndSaysWhy) {
    const QByteArray recorder = recorderBytes();
    const QByteArray good = signedWith(recorder);
    const auto file = [](const QByteArray& bytes) {
        // The bytes are captured by value because the returned function is called after the
        // argument, often a temporary, is gone.
        return [bytes](const QString& name) { return writeProgram(name, bytes); };
    };
    const qsizetype block = blockStart(good);
    QByteArray newerVersion = good;
    // The version is a 16-bit little-endian field 8 bytes into the block. The block is not signed
    // again, so expecting UnsupportedVersion rather than BadSignature requires the version to be
    // judged before the signature.
    qToLittleEndian<quint16>(2, newerVersion.data() + block + 8);
    QByteArray nameWithLineBreak = good;
    // The name starts 12 bytes into the block, so this turns "Orvelle" into "Orv" and "lle" with a
    // line break between them.
    nameWithLineBreak[block + 12 + 3] = '\n';

    // Flipping the first byte of the name turns 'O' into 'N'. The name stays printable, so that
    // case must fail on the signature, whereas the line break makes the block malformed.
    const std::vector<Refusal> cases = {
        {"unsigned", file(recorder), TrustStatus::NoSignature},
        {"first byte changed", file(flipped(good, 0)), TrustStatus::BadSignature},
        {"middle byte changed", file(flipped(good, block / 2)), TrustStatus::BadSignature},
        {"last signed byte changed", file(flipped(good, block - 1)), TrustStatus::BadSignature},
        {"signature changed", file(flipped(good, good.size() - 20)), TrustStatus::BadSignature},
        {"publisher name changed", file(flipped(good, block + 12)), TrustStatus::BadSignature},
        {"name with a line break", file(nameWithLineBreak), TrustStatus::MalformedBlock},
        {"newer block version", file(newerVersion), TrustStatus::UnsupportedVersion},
        {"truncated block", file(good.chopped(10)), TrustStatus::TruncatedBlock},
        {"trailing bytes", file(good + "MZ"), TrustStatus::TrailingBytes},
        {"signed twice", file(signedWith(good)), TrustStatus::SecondBlock},
        {"another key", file(signedWith(recorder, foreignKey())), TrustStatus::OtherPublisher},
        {"another name", file(signedWith(recorder, ourKey(), QStringLiteral("Orvelle Ltd"))),
         TrustStatus::OtherPublisher},
        {"empty file", file({}), TrustStatus::EmptyFile},
        {"missing file", [](const QString& name) { return pathOf(name); }, TrustStatus::CannotOpen},
        {"folder",
         [](const QString& name) {
             QDir().mkpath(pathOf(name));
             return pathOf(name);
         },
         TrustStatus::NotRegularFile},
        {"FIFO",
         [](const QString& name) {
             ::mkfifo(QFile::encodeName(pathOf(name)).constData(), 0600);
             // A plain read-only open of a FIFO waits for a writer, and there is none here. A
             // check that opened it that way would hang instead of refusing.
             return pathOf(name);
         },
         TrustStatus::NotRegularFile},
        {"device", [](const QString&) { return QStringLiteral("/dev/null"); },
         TrustStatus::NotRegularFile},
        {"no publisher to trust", file(good), TrustStatus::NoTrustedPublisher, Publisher{}},
    };
    QStringList records;
    for (const Refusal& refusal : cases) {
        SCOPED_TRACE(refusal.name);
        const QString name = QString::fromLatin1(refusal.name).replace(u' ', u'-');
        const VerifiedProgram program = verifyProgram(refusal.makeFile(name), refusal.trusted);
        EXPECT_FALSE(program.verified());
        EXPECT_EQ(program.result().status, refusal.expected);
        // A publisher is reported for a refused file just when the signature holds but belongs to
        // someone else.
        EXPECT_TRUE(program.result().publisher.isNull() ||
                    refusal.expected == TrustStatus::OtherPublisher);
        const QString& reason = program.result().reason;
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_FALSE(reason.contains(u'\n'));

        // Each case has its own record path, so a program started by mistake can be told by name
        // at the end.
        records << pathOf(name + ".record");
        QString error;
        EXPECT_FALSE(startRecorded(program, {name}, records.last(), &error));
        // The start must pass on the verifier's reason, not only fail.
        EXPECT_TRUE(error.contains(reason)) << error.toStdString();
    }
    // One that runs, as a yardstick of how long a start takes to show.
    const QString yardstick = pathOf("yardstick.record");
    ASSERT_TRUE(startRecorded(verifyProgram(writeProgram("yardstick", good), ourPublisher()),
                              {QStringLiteral("yardstick")}, yardstick));
    ASSERT_FALSE(waitForRecord(yardstick).isEmpty());
    // The yardstick was started after all the refused cases, so by the time its record is there,
    // theirs would be expected too.
    for (const QString& record : records)
        EXPECT_FALSE(QFile::exists(record)) << record.toStdString();
}

TEST(ProgramVerifier, NamesBothPublishersWhenTheFileIsFromAnother) {
    const VerifiedProgram program = verifyProgram(
        writeProgram("foreign", signedWith(recorderBytes(), foreignKey(), QStringLiteral("Evil"))),
        ourPublisher());

    // The result names the actual signer, not the trusted publisher it was compared with.
    EXPECT_EQ(program.result().publisher,
              (Publisher{QStringLiteral("Evil"), foreignKey().publicKey()}));
    EXPECT_TRUE(program.result().reason.contains(QStringLiteral("\"Evil\"")));
    // Names alone would not do: a file signed with another key under the name "Orvelle" differs by
    // its fingerprint only.
    EXPECT_TRUE(program.result().reason.contains(keyFingerprint(foreignKey().publicKey())));
    EXPECT_TRUE(program.result().reason.contains(QStringLiteral("\"Orvelle\"")));
    EXPECT_TRUE(program.result().reason.contains(keyFingerprint(ourKey().publicKey())));
}

TEST(ProgramVerifier, RefusesEveryOneBitChangeOfTheBlockAndOfTheSignedBytes) {
    // The content need not be a runnable program, since nothing is started here. With 4096 signed
    // bytes the block starts at offset 4096 and the last signed byte is at 4095.
    const QByteArray good = signedWith(QByteArray(4096, 'p'));
    std::vector<qsizetype> positions = {0, 1, 2048, blockStart(good) - 1};
    for (qsizetype at = blockStart(good); at < good.size(); ++at)
        positions.push_back(at);

    for (const qsizetype at : positions) {
        const QString path = writeProgram(QStringLiteral("flipped"), flipped(good, at));
        EXPECT_FALSE(verifyProgram(path, ourPublisher()).verified()) << "byte " << at;
        // checkSignature is given no publisher to compare with, so a changed name or key must be
        // refused by the signature check itself.
        EXPECT_FALSE(checkSignature(path).verified()) << "byte " << at;
    }
}

// The longest name accepted is 256 characters, and 257 is refused. A line break would let a name
// start a line of its own wherever it is printed, and the override character would change how it
// reads.
TEST(ProgramVerifier, TakesOnlyPrintableNamesAsPublishers) {
    const struct {
        QString name;
        bool valid;
    } cases[] = {
        {QStringLiteral("Orvelle"), true},
        {QStringLiteral("미르온 주식회사"), true},
        {QString(256, u'a'), true},
        {QString(257, u'a'), false},
        {QString(), false},
        {QStringLiteral("Orvelle\nWARN forged"), false},
        {QStringLiteral("Orvelle\r"), false},
        {QStringLiteral("Or\u202Eelle"), false},   // right-to-left override
        {QStringLiteral("Or\u2028velle"), false},  // line separator
        {QString(QChar(0xD800)), false},           // lone surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidPublisherName(c.name), c.valid) << c.name.toStdString();
        // Signing follows the same rule as checking: a name the verifier would refuse yields an
        // empty block.
        EXPECT_EQ(makeSignatureBlock("bytes", c.name, ourKey()).isEmpty(), !c.valid);
    }
}

}  // namespace
