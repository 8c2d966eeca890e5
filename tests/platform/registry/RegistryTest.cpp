#include "platform/registry/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>

#include "tests/common/TestEnvironment.h"

using namespace platform;

namespace {

QString text(const RegKey& key, const QString& name) {
    quint32 type = 0;
    quint32 size = 0;
    if (key.queryValue(name, &type, nullptr, &size) != ERROR_SUCCESS)
        return QStringLiteral("<none>");
    QByteArray data(qsizetype(size), '\0');
    EXPECT_EQ(key.queryValue(name, &type, data.data(), &size), ERROR_SUCCESS);
    return regTextFromData(data);
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(hiveFilePath()); }
};

}  // namespace

TEST_F(Registry, KeysAreOpenedCreatedAndDeletedByPath) {
    RegKey key;
    EXPECT_EQ(key.open(QStringLiteral("Software\\Orvelle\\Miruon"), KEY_READ),
              ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key.isOpen());

    bool created = false;
    ASSERT_EQ(key.create(QStringLiteral("Software\\Orvelle\\Miruon"), KEY_ALL_ACCESS, &created),
              ERROR_SUCCESS);
    EXPECT_TRUE(created);
    EXPECT_EQ(key.create(QStringLiteral("SOFTWARE\\orvelle\\MIRUON"), KEY_ALL_ACCESS, &created),
              ERROR_SUCCESS);
    EXPECT_FALSE(created);
    EXPECT_EQ(key.path(), QStringLiteral("SOFTWARE\\orvelle\\MIRUON"));

    RegKey parent;
    ASSERT_EQ(parent.open(QStringLiteral("software"), KEY_READ), ERROR_SUCCESS);
    QStringList names;
    ASSERT_EQ(parent.subkeyNames(names), ERROR_SUCCESS);
    EXPECT_EQ(names, QStringList{QStringLiteral("Orvelle")}) << "stored as first written";

    EXPECT_EQ(regDeleteTree(QStringLiteral("Software\\Orvelle")), ERROR_SUCCESS);
    EXPECT_EQ(key.setDword(QStringLiteral("x"), 1), ERROR_KEY_DELETED);
    EXPECT_EQ(key.open(QStringLiteral("Software\\Orvelle\\Miruon"), KEY_READ),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(regDeleteTree(QStringLiteral("Software\\Orvelle")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(regDeleteTree(QString()), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, ValuesAreTypedAndNamedIgnoringCase) {
    RegKey key;
    ASSERT_EQ(key.create(QStringLiteral("Software\\Test"), KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(key.setText(QStringLiteral("Mobile"), QStringLiteral("010-1234")), ERROR_SUCCESS);
    ASSERT_EQ(key.setText(QStringLiteral("MOBILE"), QStringLiteral("010-9999")), ERROR_SUCCESS);
    ASSERT_EQ(key.setDword(QStringLiteral("Count"), 7), ERROR_SUCCESS);

    std::vector<RegValue> values;
    ASSERT_EQ(key.values(values), ERROR_SUCCESS);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, QStringLiteral("Mobile"));
    EXPECT_EQ(text(key, QStringLiteral("mobile")), QStringLiteral("010-9999"));

    // With no buffer the size comes back; a short buffer gets ERROR_MORE_DATA and the size.
    quint32 type = 0;
    quint32 size = 0;
    ASSERT_EQ(key.queryValue(QStringLiteral("Mobile"), &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 18u);
    char small[4];
    size = sizeof small;
    EXPECT_EQ(key.queryValue(QStringLiteral("Mobile"), &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 18u);

    quint32 count = 0;
    size = sizeof count;
    ASSERT_EQ(key.queryValue(QStringLiteral("count"), &type, &count, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(count, 7u);

    EXPECT_EQ(key.deleteValue(QStringLiteral("COUNT")), ERROR_SUCCESS);
    EXPECT_EQ(key.deleteValue(QStringLiteral("Count")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.queryValue(QStringLiteral("Count"), &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

    RegKey readOnly;
    ASSERT_EQ(readOnly.open(QStringLiteral("Software\\Test"), KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(readOnly.setDword(QStringLiteral("x"), 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(text(readOnly, QStringLiteral("Mobile")), QStringLiteral("010-9999"));
}

TEST_F(Registry, HiveIsAPrivateRegeditFileThatKeepsForeignTypes) {
    testenv::writeFile(hiveFilePath(),
                       "Windows Registry Editor Version 5.00\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Test]\n"
                       "\"Odd\"=hex(1234):01,02,03\n"
                       "\"List\"=hex(7):61,00,00,00,00,00\n");
    RegKey key;
    ASSERT_EQ(key.open(QStringLiteral("Software\\Test"), KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(key.setDword(QStringLiteral("New"), 1), ERROR_SUCCESS);

    const QString hive = QString::fromUtf8(testenv::readFile(hiveFilePath()));
    EXPECT_TRUE(hive.startsWith(QStringLiteral("Windows Registry Editor Version 5.00\n")));
    EXPECT_TRUE(hive.contains(QStringLiteral("\"Odd\"=hex(1234):01,02,03\n")));
    EXPECT_TRUE(hive.contains(QStringLiteral("\"List\"=hex(7):61,00,00,00,00,00\n")));
    EXPECT_TRUE(hive.contains(QStringLiteral("\"New\"=dword:00000001\n")));

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(hiveFilePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(key.flush(), ERROR_SUCCESS);
}

TEST_F(Registry, AHiveThatCannotBeParsedIsNeverOverwritten) {
    const QByteArray broken =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Orvelle\\Miruon]\n"
        "\"Mobile\"=\"01012345678\"\n"
        "\"AutoLogin\"=dword:1x\n";
    testenv::writeFile(hiveFilePath(), broken);

    RegKey key;
    EXPECT_EQ(key.open(QStringLiteral("Software\\Orvelle\\Miruon"), KEY_READ), ERROR_BADDB);
    EXPECT_EQ(key.create(QStringLiteral("Software\\Other"), KEY_ALL_ACCESS), ERROR_BADDB);
    EXPECT_EQ(regDeleteTree(QStringLiteral("Software\\Orvelle")), ERROR_BADDB);

    RegistryHive hive;
    RegFileError error;
    EXPECT_EQ(readHiveFile(hive, &error), ERROR_BADDB);
    EXPECT_EQ(error.line, 5);
    EXPECT_EQ(testenv::readFile(hiveFilePath()), broken);
}
