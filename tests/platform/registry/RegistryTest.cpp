/*
 * Exercises the registry through RegKey, regDeleteTree, readHiveFile and modifyHiveFile, and
 * checks both the returned codes and the hive file on disk. That file, at hiveFilePath(), is the
 * state the tests share: the fixture removes it first, so a test begins without a hive and either
 * creates keys or writes the text itself. Most refusal checks compare the file's bytes before and
 * after, because a failed call must leave the member's settings as they were. The helpers read
 * text values, set file flags, build deep paths and print unprintable names.
 */
#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <functional>

#include "platform/files/UniqueFd.h"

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
    // Removing a file that is not there does no harm, and a symbolic link goes without its target.
    // A folder at this path would stay, so a test that puts one there has to take it away itself.
    void SetUp() override { QFile::remove(hiveFilePath()); }
};

}  // namespace

TEST_F(Registry, KeysAreOpenedCreatedAndDeletedByPath) {
    RegKey key;
    // Opening does not create: the key is not found and the object stays closed.
    EXPECT_EQ(key.open(QStringLiteral("Software\\Orvelle\\Miruon"), KEY_READ),
              ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key.isOpen());

    bool created = false;
    ASSERT_EQ(key.create(QStringLiteral("Software\\Orvelle\\Miruon"), KEY_ALL_ACCESS, &created),
              ERROR_SUCCESS);
    EXPECT_TRUE(created);
    // The path differs only in case, so the existing key is found and created is set back to
    // false. path() then gives the spelling of this call, while the stored names keep the first
    // spelling.
    EXPECT_EQ(key.create(QStringLiteral("SOFTWARE\\orvelle\\MIRUON"), KEY_ALL_ACCESS, &created),
              ERROR_SUCCESS);
    EXPECT_FALSE(created);
    EXPECT_EQ(key.path(), QStringLiteral("SOFTWARE\\orvelle\\MIRUON"));

    RegKey parent;
    ASSERT_EQ(parent.open(QStringLiteral("software"), KEY_READ), ERROR_SUCCESS);
    QStringList names;
    // A single name in its first spelling shows that the second create neither added a twin nor
    // renamed the key.
    ASSERT_EQ(parent.subkeyNames(names), ERROR_SUCCESS);
    EXPECT_EQ(names, QStringList{QStringLiteral("Orvelle")}) << "stored as first written";

    EXPECT_EQ(regDeleteTree(QStringLiteral("Software\\Orvelle")), ERROR_SUCCESS);
    // The key object still refers to the deleted key. Writing through it must report the deletion
    // instead of quietly bringing the key back.
    EXPECT_EQ(key.setDword(QStringLiteral("x"), 1), ERROR_KEY_DELETED);
    EXPECT_EQ(key.open(QStringLiteral("Software\\Orvelle\\Miruon"), KEY_READ),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(regDeleteTree(QStringLiteral("Software\\Orvelle")), ERROR_FILE_NOT_FOUND);
    // An empty path names no subkey and is refused outright, with a different code from a path
    // that is not found.
    EXPECT_EQ(regDeleteTree(QString()), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, ValuesAreTypedAndNamedIgnoringCase) {
    RegKey key;
    ASSERT_EQ(key.create(QStringLiteral("Software\\Test"), KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(key.setText(QStringLiteral("Mobile"), QStringLiteral("010-1234")), ERROR_SUCCESS);
    // Replaces the data of "Mobile" instead of adding a value, so two values remain with "Count",
    // and the first keeps its original spelling.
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
    // "010-9999" is 8 UTF-16 units plus the terminator, 9 units of 2 bytes each, so 18 bytes.
    EXPECT_EQ(size, 18u);
    char small[4];
    // size carries the buffer's capacity in and the needed size out: 4 goes in here and 18 comes
    // back.
    size = sizeof small;
    EXPECT_EQ(key.queryValue(QStringLiteral("Mobile"), &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 18u);

    quint32 count = 0;
    // Must be set again, since the last call left 18 in it, more than the 4 bytes that count can
    // take.
    size = sizeof count;
    ASSERT_EQ(key.queryValue(QStringLiteral("count"), &type, &count, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(count, 7u);

    EXPECT_EQ(key.deleteValue(QStringLiteral("COUNT")), ERROR_SUCCESS);
    EXPECT_EQ(key.deleteValue(QStringLiteral("Count")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.queryValue(QStringLiteral("Count"), &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

    // The rights asked for at opening stay with the key object, so this one refuses writes
    // although another object may write to the same key.
    RegKey readOnly;
    ASSERT_EQ(readOnly.open(QStringLiteral("Software\\Test"), KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(readOnly.setDword(QStringLiteral("x"), 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(text(readOnly, QStringLiteral("Mobile")), QStringLiteral("010-9999"));
}

TEST_F(Registry, HiveIsAPrivateRegeditFileThatKeepsForeignTypes) {
    // One value has a type number without a name of its own, the other is a multi-string: "a", its
    // terminator and the terminator of the list.
    testenv::writeFile(hiveFilePath(),
                       "Windows Registry Editor Version 5.00\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Test]\n"
                       "\"Odd\"=hex(1234):01,02,03\n"
                       "\"List\"=hex(7):61,00,00,00,00,00\n");
    RegKey key;
    ASSERT_EQ(key.open(QStringLiteral("Software\\Test"), KEY_ALL_ACCESS), ERROR_SUCCESS);
    // An unrelated write makes the hive be saved again, which is when values of unfamiliar types
    // could be lost or changed.
    ASSERT_EQ(key.setDword(QStringLiteral("New"), 1), ERROR_SUCCESS);

    const QString hive = QString::fromUtf8(testenv::readFile(hiveFilePath()));
    EXPECT_TRUE(hive.startsWith(QStringLiteral("Windows Registry Editor Version 5.00\n")));
    EXPECT_TRUE(hive.contains(QStringLiteral("\"Odd\"=hex(1234):01,02,03\n")));
    EXPECT_TRUE(hive.contains(QStringLiteral("\"List\"=hex(7):61,00,00,00,00,00\n")));
    EXPECT_TRUE(hive.contains(QStringLiteral("\"New\"=dword:00000001\n")));

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(hiveFilePath()).constData(), &info), 0);
    // The mask leaves out the file type bits, and 0600 lets only the owner read and write the
    // hive.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(key.flush(), ERROR_SUCCESS);
}

TEST_F(Registry, AHiveThatCannotBeParsedIsNeverOverwritten) {
    // Only the last line is malformed, as x is no hex digit. The good lines before it must not be
    // taken as the whole hive, or the next write would drop the rest.
    const QByteArray broken =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Orvelle\\Miruon]\n"
        "\"Mobile\"=\"01012345678\"\n"
        "\"AutoLogin\"=dword:1x\n";
    testenv::writeFile(hiveFilePath(), broken);

    RegKey key;
    EXPECT_EQ(key.open(QStringLiteral("Software\\Orvelle\\Miruon"), KEY_READ), ERROR_BADDB);
    // Even an unrelated key cannot be created, because saving it would mean replacing text that
    // was not understood.
    EXPECT_EQ(key.create(QStringLiteral("Software\\Other"), KEY_ALL_ACCESS), ERROR_BADDB);
    EXPECT_EQ(regDeleteTree(QStringLiteral("Software\\Orvelle")), ERROR_BADDB);

    RegistryHive hive;
    RegFileError error;
    EXPECT_EQ(readHiveFile(hive, &error), ERROR_BADDB);
    // Lines count from 1 and include the blank one: header, blank, key, "Mobile", then "AutoLogin"
    // as the fifth.
    EXPECT_EQ(error.line, 5);
    EXPECT_EQ(testenv::readFile(hiveFilePath()), broken);
}

namespace {

// chattr +i or -i; false where the file system or the capabilities do not allow it.
bool setImmutable(const QString& path, bool on) {
    // A read-only descriptor is enough for both ioctls, and it is needed for switching the flag
    // off, since an immutable file cannot be opened for writing.
    const platform::UniqueFd file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    int flags = 0;
    if (!file.valid() || ::ioctl(file.get(), FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    // Starts from the flags just read, so the file's other attributes are kept.
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    return ::ioctl(file.get(), FS_IOC_SETFLAGS, &flags) == 0;
}

// Looks at the path itself without following a link, and gives 0 when it cannot be examined.
unsigned modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

// The member's own ways of keeping the settings as they are: a mode, a folder in the hive's
// place, a read-only folder, the immutable flag. A write says so and changes nothing; the mode
// counts for root too.
TEST_F(Registry, AHiveThatMayNotBeWrittenRefusesTheWriteAndStaysAsItWas) {
    const QString folder = QFileInfo(hiveFilePath()).path();
    const QByteArray hive =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Test]\n"
        "\"Kept\"=dword:00000001\n";
    // Each case pairs a way to block writing with its undo. The undo has to run before the next
    // round, which writes the hive at the same path again.
    const struct {
        const char* what;
        std::function<bool()> keep;  // false when the machine cannot do it
        std::function<void()> undo;
    } cases[] = {
        {"read-only by its mode",
         [] { return ::chmod(QFile::encodeName(hiveFilePath()), 0400) == 0; },
         [] { ::chmod(QFile::encodeName(hiveFilePath()), 0600); }},
        {"its folder read-only", [&] { return ::chmod(QFile::encodeName(folder), 0500) == 0; },
         [&] { ::chmod(QFile::encodeName(folder), 0700); }},
        {"immutable", [] { return setImmutable(hiveFilePath(), true); },
         [] { setImmutable(hiveFilePath(), false); }},
        {"a folder in its place",
         [] { return QFile::remove(hiveFilePath()) && QDir().mkdir(hiveFilePath()); },
         [] { QDir().rmdir(hiveFilePath()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testenv::writeFile(hiveFilePath(), hive);
        ::chmod(QFile::encodeName(hiveFilePath()), 0600);
        if (!c.keep()) {
            // chattr needs CAP_LINUX_IMMUTABLE and a file system that keeps the flag.
            std::fprintf(stderr, "not tried, the machine cannot make the hive %s\n", c.what);
            continue;
        }
        // Taken after keep(), so it is the blocked state that must survive: 0400 in the first
        // case, for example, and the folder's own mode in the last.
        const unsigned mode = modeOf(hiveFilePath());
        RegKey key;
        // Refused although the key already exists. The checks in this loop are EXPECT, not ASSERT,
        // because an early return would skip undo() and leave the hive blocked.
        EXPECT_EQ(key.create(QStringLiteral("Software\\Test"), KEY_ALL_ACCESS, nullptr),
                  ERROR_ACCESS_DENIED);
        // The first three cases block writing only, so opening still works even with full access
        // asked for. A folder has no text to read and gives ERROR_CANTREAD.
        EXPECT_EQ(key.open(QStringLiteral("Software\\Test"), KEY_ALL_ACCESS),
                  QFileInfo(hiveFilePath()).isDir() ? ERROR_CANTREAD : ERROR_SUCCESS);
        // Any failure will do, because in the folder case the key could not be opened and the call
        // fails for that reason instead.
        EXPECT_NE(key.setDword(QStringLiteral("New"), 2), ERROR_SUCCESS);
        EXPECT_EQ(regDeleteTree(QStringLiteral("Software\\Test")), ERROR_ACCESS_DENIED);
        EXPECT_EQ(modeOf(hiveFilePath()), mode);
        if (!QFileInfo(hiveFilePath()).isDir()) {
            EXPECT_EQ(testenv::readFile(hiveFilePath()), hive);
        }
        // A refused write must not leave its temporary file behind either.
        EXPECT_FALSE(QFileInfo::exists(hiveFilePath() + QStringLiteral(".tmp")));
        c.undo();
    }
}

TEST_F(Registry, ALinkedHiveIsWrittenWhereItLeadsAndStaysALink) {
    const QString elsewhere = testenv::root() + QStringLiteral("/synced/HKEY_CURRENT_USER.reg");
    testenv::writeFile(elsewhere,
                       "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\"
                       "Test]\n\"Kept\"=dword:00000001\n");
    // The link is made directly, so the folder that is to hold it has to exist first.
    QDir().mkpath(QFileInfo(hiveFilePath()).path());
    ASSERT_TRUE(QFile::link(elsewhere, hiveFilePath()));

    RegKey key;
    ASSERT_EQ(key.open(QStringLiteral("Software\\Test"), KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(key.setDword(QStringLiteral("New"), 2), ERROR_SUCCESS);
    // Renaming a new file over the hive path would have replaced the link with a plain file and
    // left the target with the old text.
    EXPECT_EQ(QFileInfo(hiveFilePath()).symLinkTarget(), elsewhere);
    const QByteArray written = testenv::readFile(elsewhere);
    EXPECT_TRUE(written.contains("\"Kept\"=dword:00000001")) << written.toStdString();
    EXPECT_TRUE(written.contains("\"New\"=dword:00000002"));
    // Lists the target's folder, where a temporary file used for the write would show up.
    EXPECT_EQ(QDir(QFileInfo(elsewhere).path()).entryList(QDir::Files),
              QStringList{"HKEY_CURRENT_USER.reg"})
        << "nothing left beside it";
    EXPECT_EQ(key.flush(), ERROR_SUCCESS);
    QFile::remove(hiveFilePath());
}

namespace {

// Joins the given number of one-letter keys: 3 gives a\a\a, three levels with two separators.
QString deepPath(int levels) {
    return QStringList(levels, QStringLiteral("a")).join(u'\\');
}

// Shows the name as raw UTF-16 bytes, since control characters and lone surrogates would be
// unreadable or lost in the output. "v" with 0xD800 prints as 76 00 00 d8 on a little-endian
// machine.
std::string utf16Hex(const QString& name) {
    return QByteArray(reinterpret_cast<const char*>(name.utf16()), name.size() * 2)
        .toHex(' ')
        .toStdString();
}

}  // namespace

TEST_F(Registry, NamesTheFileCannotHoldAreRefusedAndTheHiveStaysReadable) {
    RegKey key;
    ASSERT_EQ(key.create(QStringLiteral("Software\\Test"), KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(key.setDword(QStringLiteral("Kept"), 1), ERROR_SUCCESS);
    const QByteArray before = testenv::readFile(hiveFilePath());

    const QString names[] = {
        QStringLiteral("bad\nname"),
        QStringLiteral("bad\r\nname"),
        QStringLiteral("carriage\rreturn"),
        QStringLiteral("tab\tname"),
        QStringLiteral("nul") + QChar(0) + u'x',
        QStringLiteral("del\x7F"),
        QStringLiteral("next line") + QChar(0x85),
        QStringLiteral("line") + QChar(QChar::LineSeparator) + u'x',
        // Unpaired halves of surrogate pairs: UTF-8 cannot carry them, so two such names
        // would both be written as "v?".
        QStringLiteral("v") + QChar(0xD800),
        QStringLiteral("v") + QChar(0xDC00),
        QStringLiteral("v") + QChar(0xDC00) + QChar(0xD800),
    };
    // Each name is tried both as a value and as a key, because both end up in the text of the
    // hive.
    for (const QString& name : names) {
        EXPECT_EQ(key.setDword(name, 2), ERROR_INVALID_PARAMETER) << utf16Hex(name);
        RegKey subkey;
        EXPECT_EQ(subkey.create(QStringLiteral("Software\\Test\\") + name, KEY_ALL_ACCESS),
                  ERROR_INVALID_PARAMETER)
            << utf16Hex(name);
    }
    EXPECT_EQ(testenv::readFile(hiveFilePath()), before);

    // A whole pair is one character and is stored like any other.
    const QString emoji = QStringLiteral("smile 😀");
    ASSERT_EQ(key.setDword(emoji, 3), ERROR_SUCCESS);
    RegKey subkey;
    ASSERT_EQ(subkey.create(QStringLiteral("Software\\Test\\") + emoji, KEY_ALL_ACCESS),
              ERROR_SUCCESS);
    std::vector<RegValue> values;
    ASSERT_EQ(key.values(values), ERROR_SUCCESS);
    // "Kept" and the emoji name: none of the refused names has left a value behind in the open key
    // either.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1].name, emoji);
    QStringList subkeys;
    ASSERT_EQ(key.subkeyNames(subkeys), ERROR_SUCCESS);
    EXPECT_EQ(subkeys, QStringList{emoji});
}

TEST_F(Registry, KeysLieAtMost512LevelsDeep) {
    RegKey deepest;
    // 512 is the last depth accepted. The value at the bottom is read back through a second key
    // object, so the whole path has to survive being stored and found again.
    ASSERT_EQ(deepest.create(deepPath(512), KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(deepest.setText(QStringLiteral("x"), QStringLiteral("bottom")), ERROR_SUCCESS);
    RegKey deeper;
    EXPECT_EQ(deeper.create(deepPath(513), KEY_ALL_ACCESS), ERROR_INVALID_PARAMETER);
    RegKey reopened;
    ASSERT_EQ(reopened.open(deepPath(512), KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(text(reopened, QStringLiteral("x")), QStringLiteral("bottom"));

    // A crafted hive far deeper than that is refused when read, quickly and without
    // exhausting the stack, and is left as it is.
    const QByteArray crafted = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER" +
                               QByteArray("\\a").repeated(200000) + "]\n\"x\"=dword:00000001\n";
    testenv::writeFile(hiveFilePath(), crafted);
    RegistryHive hive;
    RegFileError error;
    EXPECT_EQ(readHiveFile(hive, &error), ERROR_BADDB);
    // The key line comes third, after the header and the blank line, and the error points to it,
    // not to the value below.
    EXPECT_EQ(error.line, 3);
    EXPECT_TRUE(error.message.contains(QStringLiteral("512 levels")))
        << error.message.toStdString();
    // "a" is only one level deep, but the hive is refused as a whole, so no key in it can be
    // opened or created.
    EXPECT_EQ(reopened.open(QStringLiteral("a"), KEY_READ), ERROR_BADDB);
    EXPECT_EQ(reopened.create(QStringLiteral("b"), KEY_ALL_ACCESS), ERROR_BADDB);
    EXPECT_EQ(testenv::readFile(hiveFilePath()), crafted);
}

TEST_F(Registry, TheHiveIsReplacedOnlyByTextThatReadsBackAsMeant) {
    RegKey key;
    ASSERT_EQ(key.create(QStringLiteral("Software\\Test"), KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(key.setDword(QStringLiteral("Kept"), 1), ERROR_SUCCESS);
    // The file must still hold exactly these bytes after each refused change.
    const QByteArray before = testenv::readFile(hiveFilePath());

    // Changes made on the tree itself, past the checks of RegKey.
    const std::function<void(RegistryHive&)> changes[] = {
        [](RegistryHive& hive) { hive.create(QStringLiteral("Software\\bad\nkey")); },
        [](RegistryHive& hive) {
            // The type and data are valid, so the lone surrogate in the name is the only reason to
            // refuse. Written as UTF-8 it would read back as a different name.
            hive.create(QStringLiteral("Software\\Test"))
                .setValue({QStringLiteral("v") + QChar(0xD800), REG_DWORD, regDwordData(2)});
        },
        [](RegistryHive& hive) { hive.create(deepPath(513)); },
    };
    for (const auto& change : changes) {
        // The callback reports success, so the refusal comes from modifyHiveFile itself, which has
        // to reject the changed tree before the file is replaced.
        EXPECT_EQ(modifyHiveFile([&](RegistryHive& hive) {
                      change(hive);
                      return ERROR_SUCCESS;
                  }),
                  ERROR_INVALID_PARAMETER);
        EXPECT_EQ(testenv::readFile(hiveFilePath()), before);
    }
}
