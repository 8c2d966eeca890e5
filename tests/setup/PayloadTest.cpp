// The payload as the setup program finds and unpacks it: only from a setup program signed by
// the expected publisher, only when its bytes hash to the trailer's checksum, and never
// anything outside the target folder.

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/trust/SignatureBlock.h"
#include "platform/trust/SigningKey.h"
#include "setup/payload/PayloadArchive.h"
#include "setup/payload/PayloadExtractor.h"
#include "setup/payload/SetupImage.h"
#include "tests/common/TestEnvironment.h"
#include "tests/setup/SetupFixture.h"

using setup::ExtractOutcome;
using Kind = ExtractOutcome::Kind;

namespace {

using testsetup::rawArchive;
using testsetup::RawEntry;

unsigned modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class Payload : public testing::Test {
protected:
    void SetUp() override {
        base = testenv::root() + QStringLiteral("/payload");
        target = base + QStringLiteral("/target");
        outside = base + QStringLiteral("/outside");
        QDir().mkpath(target);
        QDir().mkpath(outside);
        program = base + QStringLiteral("/MiruonSetup");
    }
    void TearDown() override { QDir(base).removeRecursively(); }

    ExtractOutcome extract(const QByteArray& archive) {
        testsetup::makeSetupProgram(program, archive);
        const setup::SetupImage image =
            setup::SetupImage::load(program, testsetup::buildPublisher());
        EXPECT_TRUE(image.isValid()) << image.failure().toStdString();
        return setup::extractPayload(image, target);
    }

    QString base;
    QString target;
    QString outside;
    QString program;
};

TEST_F(Payload, UnpacksFilesFoldersAndInsideLinksWithTheirModes) {
    const QString tree = base + QStringLiteral("/tree");
    testsetup::makeTestTree(tree, 1);
    QString error;
    const auto archive =
        setup::makePayloadArchive({{QStringLiteral("Miruon"), tree + QStringLiteral("/Miruon")},
                                   {QStringLiteral("Skin"), tree + QStringLiteral("/Skin")},
                                   {QStringLiteral("share"), tree + QStringLiteral("/share")}},
                                  &error);
    ASSERT_TRUE(archive) << error.toStdString();

    std::vector<double> progress;
    testsetup::makeSetupProgram(program, *archive);
    const auto image = setup::SetupImage::load(program, testsetup::buildPublisher());
    ASSERT_TRUE(image.isValid()) << image.failure().toStdString();
    EXPECT_EQ(setup::payloadPrograms(image), QStringList{QStringLiteral("Miruon")});
    const ExtractOutcome outcome =
        setup::extractPayload(image, target, [&](double done) { progress.push_back(done); });
    ASSERT_TRUE(outcome.ok()) << outcome.detail.toStdString();

    auto expected = testsetup::snapshot(tree);
    expected.erase(QStringLiteral("reg"));
    expected.erase(QStringLiteral("data"));
    EXPECT_EQ(testsetup::snapshot(target), expected);
    EXPECT_EQ(modeOf(target + QStringLiteral("/Miruon")), 0755u);
    EXPECT_EQ(modeOf(target + QStringLiteral("/Skin/Default/Default.xml")), 0644u);
    EXPECT_EQ(modeOf(target + QStringLiteral("/Skin")), 0755u);
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);

    // The packer takes no links; a hand-made archive brings one that points down.
    const ExtractOutcome linked = [&] {
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        return extract(rawArchive({{"Skin/Default/Default.xml", AE_IFREG, "<Skin/>"},
                                   {"Skin/Current", AE_IFLNK, "Default"}}));
    }();
    ASSERT_TRUE(linked.ok()) << linked.detail.toStdString();
    EXPECT_EQ(testenv::readFile(target + QStringLiteral("/Skin/Current/Default.xml")), "<Skin/>");
}

TEST_F(Payload, RefusesEntriesThatCouldLandOutsideAndWritesNothingThere) {
    const QByteArray absolute = QFile::encodeName(outside + QStringLiteral("/absolute"));
    const struct {
        const char* what;
        std::vector<RawEntry> entries;
        Kind kind;
    } cases[] = {
        {"absolute path", {{absolute.constData(), AE_IFREG, "x"}}, Kind::UnsafeEntry},
        {"parent folder", {{"../outside/up", AE_IFREG, "x"}}, Kind::UnsafeEntry},
        {"parent inside the name", {{"Skin/../../outside/up", AE_IFREG, "x"}}, Kind::UnsafeEntry},
        {"link out by parent", {{"out", AE_IFLNK, "../outside"}}, Kind::UnsafeEntry},
        {"link to an absolute path", {{"out", AE_IFLNK, absolute.constData()}}, Kind::UnsafeEntry},
        // Each hop stays inside, but the second climbs out of where the first points.
        {"link through a link that points up",
         {{"a/b/up", AE_IFLNK, ".."}, {"a/b/out", AE_IFLNK, "up/../../outside"}},
         Kind::UnsafeEntry},
        {"hard link",
         {{"Miruon", AE_IFREG, "x"}, {"copy", AE_IFREG, "", "Miruon"}},
         Kind::UnsafeEntry},
        {"device", {{"null", AE_IFCHR, {}}}, Kind::Broken},
        {"pipe", {{"pipe", AE_IFIFO, {}}}, Kind::Broken},
        {"the same name twice",
         {{"Miruon", AE_IFREG, "a"}, {"Miruon", AE_IFREG, "b"}},
         Kind::Broken},
        {"a file where a link is",
         {{"out", AE_IFLNK, "Skin"}, {"out", AE_IFREG, "x"}},
         Kind::Broken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        const ExtractOutcome outcome = extract(rawArchive(c.entries));
        EXPECT_EQ(outcome.kind, c.kind) << outcome.detail.toStdString();
        EXPECT_FALSE(outcome.detail.isEmpty());
        EXPECT_TRUE(QDir(outside).isEmpty()) << "something was written outside";
    }
}

TEST_F(Payload, FindsChangedBytesAndBrokenArchives) {
    const QByteArray archive = rawArchive({{"Miruon", AE_IFREG, "agent"}, {"reg", AE_IFREG, "r"}});

    // One byte of the archive changed after the trailer was made, then signed anew.
    const QString unsignedFile = base + QStringLiteral("/unsigned");
    QString error;
    ASSERT_TRUE(
        setup::assembleSetupProgram(QStringLiteral(SETUP_STUB), archive, unsignedFile, &error));
    QByteArray bytes = testenv::readFile(unsignedFile);
    bytes[bytes.size() - setup::kTrailerSize - archive.size() + 600] ^= 0x20;
    testenv::writeFile(program, testsetup::signedWithBuildKey(bytes));
    auto image = setup::SetupImage::load(program, testsetup::buildPublisher());
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(setup::extractPayload(image, target).kind, Kind::ChecksumMismatch);

    // Bytes that hash right but are no archive.
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    const ExtractOutcome garbage = extract(QByteArray(4096, 'x'));
    EXPECT_EQ(garbage.kind, Kind::Broken);
    EXPECT_FALSE(garbage.detail.isEmpty());

    // An archive cut short.
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    EXPECT_EQ(extract(archive.left(700)).kind, Kind::Broken);
}

TEST_F(Payload, ASetupProgramIsTakenOnlyWhenSignedWholeByThePublisher) {
    testsetup::makeSetupProgram(program, rawArchive({{"Miruon", AE_IFREG, "agent"}}));
    const QByteArray good = testenv::readFile(program);
    const qsizetype blockSize =
        platform::trust::kBlockFixedSize + testsetup::buildPublisher().name.size();
    const QByteArray unsignedBytes = good.left(good.size() - blockSize);
    const auto otherKey = platform::trust::SigningKey::generate();

    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"unsigned", unsignedBytes, "damaged or incomplete"},
        {"cut short", good.left(good.size() / 2), "damaged or incomplete"},
        {"signed by another key",
         unsignedBytes + platform::trust::makeSignatureBlock(
                             unsignedBytes, testsetup::buildPublisher().name, otherKey),
         "damaged or incomplete"},
        {"signed, without a payload",
         testsetup::signedWithBuildKey(testenv::readFile(QStringLiteral(SETUP_STUB))),
         "carries no programs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testenv::writeFile(program, c.bytes);
        const auto image = setup::SetupImage::load(program, testsetup::buildPublisher());
        EXPECT_FALSE(image.isValid());
        EXPECT_TRUE(image.failure().contains(QLatin1String(c.reason)))
            << image.failure().toStdString();
    }
}

}  // namespace
