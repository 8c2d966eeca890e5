// The programs as the build leaves them: signed with the configured key and publisher, and
// still themselves.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/files/FileVersion.h"
#include "platform/trust/ProgramVerifier.h"
#include "platform/trust/SigningKey.h"

using namespace platform::trust;

namespace {

TEST(SignedBuild, SignsEveryProgramWithTheConfiguredKeyAsTheConfiguredPublisher) {
    QString error;
    const auto key = SigningKey::load(QStringLiteral(SIGNING_KEY_FILE), &error);
    ASSERT_TRUE(key) << error.toStdString();
    const Publisher publisher{QString::fromUtf8(ORVELLE_PUBLISHER_NAME), key->publicKey()};

    for (const char* program : {MIRUON_PROGRAM, PATCHWELL_PROGRAM, REG_TOOL, SETUP_STANDIN}) {
        SCOPED_TRACE(program);
        const TrustResult result = checkSignature(QString::fromLocal8Bit(program));
        EXPECT_TRUE(result.verified()) << result.reason.toStdString();
        EXPECT_EQ(result.publisher, publisher);
    }
}

TEST(SignedBuild, ASignedProgramKeepsItsFileVersion) {
    platform::FileVersionInfo info;
    ASSERT_TRUE(platform::readFileVersion(QStringLiteral(MIRUON_PROGRAM), info));
    EXPECT_EQ(platform::formatFileVersion(info), QStringLiteral(PROJECT_VERSION_TEXT));
}

// A key the build made itself is its owner's alone and never offered to git for a commit.
TEST(SignedBuild, KeepsItsDevelopmentKeyPrivateAndOutOfTheSourceTree) {
    const QString keyFile = QStringLiteral(SIGNING_KEY_FILE);
    if (!keyFile.startsWith(QStringLiteral(BUILD_DIR) + u'/'))
        GTEST_SKIP() << "the build signs with a key of its settings";
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const QString sourceDir = QStringLiteral(SOURCE_DIR);
    const bool inCheckout = keyFile.startsWith(sourceDir + u'/') &&
                            QFileInfo::exists(sourceDir + QStringLiteral("/.git"));
    if (!inCheckout)
        return;  // outside any checkout
    QProcess git;
    git.start(QStringLiteral("git"),
              {QStringLiteral("-C"), sourceDir, QStringLiteral("check-ignore"),
               QStringLiteral("-q"), keyFile});
    ASSERT_TRUE(git.waitForFinished(30000));
    EXPECT_EQ(git.exitCode(), 0) << "git would list " << keyFile.toStdString();
}

}  // namespace
