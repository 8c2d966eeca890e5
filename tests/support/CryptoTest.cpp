/*
 * Checks the password cipher from three sides: against the openssl tool, on damaged or empty
 * input, and through the settings that store its output. The comparison with openssl holds only
 * while the key and vector here equal those a default-built CCrypto uses. The settings test saves
 * through one object and reads back through another, so it starts by removing the hive file that
 * the whole process shares.
 */
#include "support/Crypto.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "platform/registry/Registry.h"
#include "support/Settings.h"
#include "tests/common/TestEnvironment.h"

namespace {

// AES-256 in CBC mode takes a key of 32 bytes and a vector of 16. Both texts have exactly that
// many characters, each one Latin-1 byte.
const QString kKey = QStringLiteral("marblequietfoxjumpsoverlazy24680");
const QString kIv = QStringLiteral("plumgardenskyb47");

// The same cipher by another implementation: the openssl tool.
QString opensslCipherText(const QString& plain) {
    QProcess openssl;
    // The tool takes key and vector as hex digits, and -A keeps the base64 on one line, so the
    // output can be compared directly.
    openssl.start(QStringLiteral("openssl"), {"enc", "-aes-256-cbc", "-base64", "-A", "-K",
                                              QString::fromLatin1(kKey.toLatin1().toHex()), "-iv",
                                              QString::fromLatin1(kIv.toLatin1().toHex())});
    openssl.write(plain.toUtf8());
    // openssl reads until its input ends; without this it would wait for more and never finish.
    openssl.closeWriteChannel();
    EXPECT_TRUE(openssl.waitForFinished(30000));
    return QString::fromLatin1(openssl.readAllStandardOutput()).trimmed();
}

struct FreshSettings : CSettings {};

}  // namespace

TEST(Crypto, CipherTextsHaveTheirBlockLengthsAndMatchAnIndependentImplementation) {
    const CCrypto crypto;
    // Padding fills 1 to 15 bytes up to one block of 16, which base64 writes as 24 characters
    // ending in "==". Exactly 16 bytes get a whole block of padding: 32 bytes, so 44 characters
    // and a single "=".
    for (int length = 1; length <= 15; ++length) {
        const QString cipher = crypto.Encrypt(QString(length, u'p'));
        EXPECT_EQ(cipher.size(), 24) << length;
        EXPECT_TRUE(cipher.endsWith(QStringLiteral("=="))) << length;
    }
    const QString sixteen = crypto.Encrypt(QString(16, u'p'));
    EXPECT_EQ(sixteen.size(), 44);
    EXPECT_TRUE(sixteen.endsWith(u'=') && !sixteen.endsWith(QStringLiteral("==")));
    // The vector is fixed, so equal texts give equal cipher texts. The settings test depends on
    // this when it compares the stored password.
    EXPECT_EQ(crypto.Encrypt(QStringLiteral("secret")), crypto.Encrypt(QStringLiteral("secret")));

    for (const QString& password :
         {QStringLiteral("a"), QStringLiteral("pass word&=+"), QString(16, u'x'),
          QStringLiteral("비밀번호123"),
          QStringLiteral("a very long password that spans three blocks")}) {
        const QString cipher = crypto.Encrypt(password);
        EXPECT_EQ(cipher, opensslCipherText(password)) << password.toStdString();
        EXPECT_FALSE(cipher.contains(u'\n'));
        EXPECT_EQ(crypto.Decrypt(cipher), password);
    }
}

TEST(Crypto, FailuresGiveEmptyOrShortenedTextsAndNoException) {
    const CCrypto crypto;
    const CCrypto otherKey(QStringLiteral("00000000000000000000000000000000"), kIv);
    const QString oneBlock = crypto.Encrypt(QStringLiteral("short"));
    const QString threeBlocks =
        crypto.Encrypt(QStringLiteral("a very long password that spans three blocks"));

    // Only inequality is asked for: a wrong key mostly fails at the padding, but can by chance
    // leave valid padding and give garbage.
    EXPECT_NE(otherKey.Decrypt(threeBlocks),
              QStringLiteral("a very long password that spans three blocks"));
    // The 44-byte text makes 48 cipher bytes, or 64 characters. The first 40 carry 30 bytes, one
    // whole block and a part; an empty result passes too.
    EXPECT_TRUE(QStringLiteral("a very long password that spans three blocks")
                    .startsWith(crypto.Decrypt(threeBlocks.left(40))))
        << "a cut-off cipher text gives at most a shortened password";
    // Ten base64 characters carry 7 bytes, less than one block.
    EXPECT_EQ(crypto.Decrypt(oneBlock.left(10)), QString());
    EXPECT_EQ(crypto.Decrypt(QStringLiteral("!!@@##$$")), QString());
    EXPECT_EQ(crypto.Decrypt(QStringLiteral("한글") + oneBlock), QStringLiteral("short"))
        << "foreign characters are skipped";
    EXPECT_EQ(crypto.Decrypt(QString()), QString());
    EXPECT_EQ(crypto.Encrypt(QString()), QString());

    // Nine characters cannot be an AES-256 key; the result is an empty text, not an exception.
    const CCrypto badKey(QStringLiteral("too short"), kIv);
    EXPECT_EQ(badKey.Encrypt(QStringLiteral("x")), QString());
}

TEST(Crypto, SettingsKeepOnlyTheCipherText) {
    QFile::remove(platform::hiveFilePath());  // whatever another test of this process left
    platform::RegKey key;
    ASSERT_EQ(key.create(QStringLiteral("Software\\Orvelle\\Miruon"), platform::KEY_ALL_ACCESS),
              platform::ERROR_SUCCESS);
    {
        FreshSettings settings;
        EXPECT_EQ(settings.GetPassword(), QString());
        settings.SetPassword(QStringLiteral("비밀 pass"));
        EXPECT_EQ(settings.Password, CCrypto().Encrypt(QStringLiteral("비밀 pass")));
        settings.Save();
    }
    const QByteArray hive = testenv::readFile(platform::hiveFilePath());
    // The search heeds case, so a value named Password would not match; only the readable end of
    // the password would.
    EXPECT_FALSE(hive.contains("pass")) << hive.toStdString();
    FreshSettings reread;
    EXPECT_EQ(reread.GetPassword(), QStringLiteral("비밀 pass"));
    reread.SetPassword(QString());
    EXPECT_EQ(reread.Password, QString());
}
