#include "support/Settings.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/registry/Registry.h"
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

TEST(SettingsSingleton, OneObjectForTheProcess) {
    EXPECT_EQ(&CSingleton<CSettings>::Instance(), &CSingleton<CSettings>::Instance());
}
