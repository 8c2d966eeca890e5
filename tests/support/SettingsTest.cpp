#include "support/Settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <map>

#include "platform/registry/Registry.h"
#include "support/Crypto.h"
#include "tests/common/TestEnvironment.h"

using namespace platform;

namespace {

// A fresh settings object each time, as a new process would make.
struct FreshSettings : CSettings {};

const QString kKey = QStringLiteral("Software\\Orvelle\\Miruon");

const QByteArray kHeader =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Orvelle\\Miruon]\n";

class Settings : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(hiveFilePath()); }

    static void hive(const QByteArray& values) {
        testenv::writeFile(hiveFilePath(), kHeader + values);
    }
    static QByteArray hiveBytes() { return testenv::readFile(hiveFilePath()); }
};

}  // namespace

TEST_F(Settings, WithoutTheKeyTheDefaultsHoldAndSavesChangeNothing) {
    FreshSettings settings;
    EXPECT_FALSE(settings.AutoLogin);
    EXPECT_TRUE(settings.AutoStart);
    for (const QString* text : {&settings.AppPath, &settings.LogPath, &settings.TempPath,
                                &settings.Password, &settings.Mobile}) {
        EXPECT_TRUE(text->isEmpty());
    }
    settings.AutoLogin = true;
    settings.Mobile = QStringLiteral("01012345678");
    settings.Save();
    EXPECT_FALSE(QFile::exists(hiveFilePath()));

    RegKey other;
    ASSERT_EQ(other.create(QStringLiteral("Software\\Other"), KEY_ALL_ACCESS), ERROR_SUCCESS);
    const QByteArray before = hiveBytes();
    settings.Save();
    EXPECT_EQ(hiveBytes(), before);
    EXPECT_EQ(settings.GetSkinName(), QStringLiteral("Default"));
}

TEST_F(Settings, SwitchesAreTrueOnlyAsDword1) {
    const struct {
        QByteArray stored;
        bool autoLogin;
        bool autoStart;
    } cases[] = {
        {"\"AutoLogin\"=dword:00000001\n\"AutoStart\"=dword:00000000\n", true, false},
        {"\"AutoLogin\"=dword:00000002\n\"AutoStart\"=dword:00000002\n", false, false},
        {"\"AutoLogin\"=\"1\"\n\"AutoStart\"=\"1\"\n", false, true},
        {"\"AutoLogin\"=hex:01,00,00,00\n\"AutoStart\"=hex(b):00,00,00,00,00,00,00,00\n", false,
         true},
        {"\"autologin\"=dword:00000001\n\"AUTOSTART\"=dword:00000001\n", true, true},
    };
    for (const auto& c : cases) {
        hive(c.stored);
        FreshSettings settings;
        EXPECT_EQ(settings.AutoLogin, c.autoLogin) << c.stored.toStdString();
        EXPECT_EQ(settings.AutoStart, c.autoStart) << c.stored.toStdString();
    }
}

TEST_F(Settings, TextsAreReadLiterallyUpToTheirFirstZero) {
    hive(
        "\"AppPath\"=\"/opt/Orvelle/Miruon/\"\n"
        "\"LogPath\"=hex(1):2f,00,6c,00,00,00,78,00,00,00\n"               // "/l", zero, "x"
        "\"TempPath\"=hex(1):2f,00,74,00\n"                                // no terminating zero
        "\"Password\"=dword:00000001\n"                                    // wrong type: empty
        "\"Mobile\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\n");  // %TEMP%, expandable
    FreshSettings settings;
    EXPECT_EQ(settings.AppPath, QStringLiteral("/opt/Orvelle/Miruon/"));
    EXPECT_EQ(settings.LogPath, QStringLiteral("/l"));
    EXPECT_EQ(settings.TempPath, QStringLiteral("/t"));
    EXPECT_EQ(settings.Password, QString());
    EXPECT_EQ(settings.Mobile, QStringLiteral("%TEMP%"));
}

TEST_F(Settings, SaveWritesTheFourValuesAndLeavesTheFoldersAlone) {
    const QByteArray folders =
        "\"AppPath\"=hex(2):2f,00,6f,00,70,00,74,00,00,00\n"
        "\"LogPath\"=\"/var/log/miruon\"\n"
        "\"TempPath\"=\"/tmp/miruon\\\\\"\n";
    hive(folders + "\"Password\"=\"c2VjcmV0\"\n");
    for (int i = 0; i < 3; ++i) {
        FreshSettings settings;
        settings.AutoLogin = i % 2 == 0;
        settings.Password.clear();
        settings.Mobile = QStringLiteral("010-%1").arg(i);
        settings.Save();
    }
    EXPECT_EQ(QString::fromUtf8(hiveBytes()), QString::fromUtf8(kHeader + folders +
                                                                "\"Password\"=\"\"\n"
                                                                "\"AutoLogin\"=dword:00000001\n"
                                                                "\"AutoStart\"=dword:00000001\n"
                                                                "\"Mobile\"=\"010-2\"\n\n"));

    FreshSettings reread;
    EXPECT_TRUE(reread.AutoLogin);
    EXPECT_EQ(reread.Password, QString());
    EXPECT_EQ(reread.Mobile, QStringLiteral("010-2"));
    EXPECT_EQ(reread.AppPath, QStringLiteral("/opt"));
}

TEST_F(Settings, AHiveWithASyntaxErrorGivesTheDefaultsAndStaysByteForByte) {
    hive("\"AutoLogin\"=dword:00000001\n\"Mobile\"=\"01012345678\n");
    const QByteArray before = hiveBytes();
    FreshSettings settings;
    EXPECT_FALSE(settings.AutoLogin);
    EXPECT_TRUE(settings.Mobile.isEmpty());
    settings.Mobile = QStringLiteral("x");
    settings.Save();
    EXPECT_EQ(hiveBytes(), before);
}

namespace {

// A secret store in memory that fails when told to.
class MemoryStore : public CSecretStore {
public:
    explicit MemoryStore(std::map<QString, QString>& items, const bool& failing)
        : m_items(items), m_failing(failing) {}
    std::optional<QString> Lookup(const QString& account) override {
        if (failed())
            return std::nullopt;
        const auto found = m_items.find(account);
        return found == m_items.end() ? std::nullopt : std::optional(found->second);
    }
    bool Store(const QString& account, const QString& secret) override {
        return !failed() && (m_items[account] = secret, true);
    }
    bool Clear(const QString& account) override {
        return !failed() && (m_items.erase(account), true);
    }
    QString LastError() const override { return m_error; }

private:
    bool failed() {
        m_error = m_failing ? QStringLiteral("the store is locked") : QString();
        return m_failing;
    }
    std::map<QString, QString>& m_items;
    const bool& m_failing;
    QString m_error;
};

}  // namespace

TEST_F(Settings, WithASecretStoreThePasswordFollowsTheNumberAndARefusalFallsBackToCipherText) {
    hive("\"Mobile\"=\"01012345678\"\n\"Password\"=\"" +
         CCrypto().Encrypt(QStringLiteral("old")).toLatin1() + "\"\n");
    FreshSettings settings;
    std::map<QString, QString> items;
    bool failing = false;
    QStringList reports;
    settings.UseSecretStore(std::make_unique<MemoryStore>(items, failing),
                            [&](const QString& problem) { reports << problem; });

    ASSERT_TRUE(settings.MovePasswordToStore());
    EXPECT_EQ(items, (std::map<QString, QString>{{QStringLiteral("01012345678"), "old"}}));
    EXPECT_TRUE(settings.Password.isEmpty());
    EXPECT_TRUE(hiveBytes().contains("\"Password\"=\"\"")) << hiveBytes().toStdString();
    EXPECT_FALSE(settings.MovePasswordToStore()) << "nothing left to move";

    // Typed in the login window: each keystroke is saved at once, and the password follows a
    // number that changes, so it is found under the number the sign-in sends.
    settings.SetPassword(QStringLiteral("new"));
    settings.Mobile = QStringLiteral("0101234567");
    settings.Save();
    settings.Mobile = QStringLiteral("01099998888");
    settings.Save();
    EXPECT_EQ(items, (std::map<QString, QString>{{QStringLiteral("01099998888"), "new"}}));
    EXPECT_EQ(settings.GetPassword(), QStringLiteral("new"));
    EXPECT_TRUE(settings.Password.isEmpty());

    // A store that refuses keeps the password as cipher text, and says why.
    failing = true;
    settings.SetPassword(QStringLiteral("while locked"));
    EXPECT_EQ(CCrypto().Decrypt(settings.Password), QStringLiteral("while locked"));
    EXPECT_EQ(settings.GetPassword(), QStringLiteral("while locked"));
    EXPECT_EQ(reports.value(0), QStringLiteral("the store is locked"));
    failing = false;
    EXPECT_EQ(settings.GetPassword(), QStringLiteral("while locked")) << "not the older one";
    settings.SetPassword(QString());
    EXPECT_TRUE(items.empty()) << "a cleared box clears the store";
    EXPECT_TRUE(settings.Password.isEmpty());
    EXPECT_EQ(settings.GetPassword(), QString());
}

TEST(SettingsSingleton, OneObjectForTheProcess) {
    EXPECT_EQ(&CSingleton<CSettings>::Instance(), &CSingleton<CSettings>::Instance());
}
