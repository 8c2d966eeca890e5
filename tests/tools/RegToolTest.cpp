// The registry tool, run as a member or an installer script would run it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QProcess>
#include <QStringEncoder>

#include "platform/registry/Registry.h"
#include "tests/common/TestEnvironment.h"

using namespace platform;

namespace {

// Runs the built registry tool as a child process and checks its exit code, its two output streams
// and what it leaves in the hive file. The fixture removes the hive file before each test; reg()
// then starts the tool, feeds it any input and hands back a ToolRun. The effect of a run is looked
// at through further runs, by comparing the bytes of the hive file, or in this process through
// RegKey and readHiveFile. This works only while the tool and the test process arrive at the same
// hiveFilePath().
struct ToolRun {
    // Kept apart from exitCode because QProcess gives no meaningful exit code for a process that
    // crashed.
    bool crashed = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks until the tool has ended, so the hive file can be read as soon as this returns. The wait
// is checked with EXPECT because gtest's ASSERT macros work only in functions that return void.
ToolRun reg(const QStringList& arguments, const QByteArray& input = QByteArray()) {
    QProcess process;
    // The arguments go to the tool as a list with no shell in between, so backslashes, spaces and
    // even the line breaks of the bad names below arrive unchanged.
    process.start(QStringLiteral(REG_TOOL), arguments);
    process.write(input);
    // QProcess closes the channel after the pending input is written. A tool that asks a question
    // then meets the end of its input instead of waiting out the 30 seconds.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitStatus() == QProcess::CrashExit, process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString file(const QString& name) {
    return testenv::root() + u'/' + name;
}

// One key with a string, a number, an expandable string and binary data, then a subkey with a
// non-ASCII name and a default value. Blob has 27 bytes, 00 to 1a, and is broken after the 23rd by
// a backslash, so the import also has to join continued lines.
const QString kRegeditText = QStringLiteral(
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Orvelle\\Miruon]\r\n"
    "\"AppPath\"=\"/opt/Orvelle/Miruon\"\r\n"
    "\"AutoLogin\"=dword:00000001\r\n"
    "\"Mobile\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\r\n"
    "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
    "  17,18,19,1a\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Orvelle\\Miruon\\비밀]\r\n"
    "@=\"값\"\r\n"
    "\r\n");

class RegTool : public ::testing::Test {
protected:
    // A missing file is fine here, so the result of the removal is not looked at.
    void SetUp() override { QFile::remove(hiveFilePath()); }
};

}  // namespace

TEST_F(RegTool, ImportsRegeditFilesInUtf16AndUtf8AndExportsThemBack) {
    // The same text as UTF-16 and as UTF-8. The encoder writes no byte order mark by default, so
    // the two mark bytes are put in front by hand, with their length given; the UTF-8 form has no
    // mark.
    for (const QByteArray& bytes :
         {QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringConverter::Utf16LE)(kRegeditText),
          kRegeditText.toUtf8()}) {
        // The second pass must start empty too, or its query could succeed on what the first pass
        // imported.
        QFile::remove(hiveFilePath());
        testenv::writeFile(file(QStringLiteral("in.reg")), bytes);
        const ToolRun imported = reg({QStringLiteral("import"), file(QStringLiteral("in.reg"))});
        ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
        EXPECT_EQ(imported.out, QStringLiteral("The operation completed successfully.\n"));

        const ToolRun query =
            reg({QStringLiteral("query"), QStringLiteral("HKCU\\Software\\Orvelle\\Miruon")});
        ASSERT_EQ(query.exitCode, 0);
        // The values of the key are listed, but its subkey only by name: the default value of the
        // subkey is not in the output. The number is printed in hex without leading zeros, and the
        // continued Blob comes out as one run of digits.
        EXPECT_EQ(
            query.out,
            QStringLiteral(
                "\nHKEY_CURRENT_USER\\Software\\Orvelle\\Miruon\n"
                "    AppPath    REG_SZ    /opt/Orvelle/Miruon\n"
                "    AutoLogin    REG_DWORD    0x1\n"
                "    Mobile    REG_EXPAND_SZ    %TEMP%\n"
                "    Blob    REG_BINARY    000102030405060708090A0B0C0D0E0F101112131415161718191A\n"
                "\nHKEY_CURRENT_USER\\Software\\Orvelle\\Miruon\\비밀\n\n"));

        // Taken before the export, as the hive file is deleted before the comparison at the end.
        RegistryHive before;
        ASSERT_EQ(readHiveFile(before), ERROR_SUCCESS);
        // On the second pass out.reg is still there from the first, and no input is given to
        // answer a question, hence /y.
        const ToolRun exported =
            reg({QStringLiteral("export"), QStringLiteral("HKEY_CURRENT_USER\\Software"),
                 file(QStringLiteral("out.reg")), QStringLiteral("/y")});
        ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        const QByteArray written = testenv::readFile(file(QStringLiteral("out.reg")));
        EXPECT_TRUE(written.startsWith("\xFF\xFE")) << "as regedit writes";
        // The settings may hold a password's cipher text: only the member reads the export,
        // a fresh one and (the second time) one written over a file others could read.
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file(QStringLiteral("out.reg"))).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        ::chmod(QFile::encodeName(file(QStringLiteral("out.reg"))).constData(), 0644);

        // With the hive gone, whatever the next import leaves can come only from out.reg.
        QFile::remove(hiveFilePath());
        ASSERT_EQ(reg({QStringLiteral("import"), file(QStringLiteral("out.reg"))}).exitCode, 0);
        RegistryHive after;
        ASSERT_EQ(readHiveFile(after), ERROR_SUCCESS);
        // Both hives are written in the same flavour and compared as text, so one check covers the
        // keys and values of all sections.
        EXPECT_EQ(writeRegFile(after.sections(), RegFileFlavour::Utf8),
                  writeRegFile(before.sections(), RegFileFlavour::Utf8));
    }
}

TEST_F(RegTool, AddsQueriesAndDeletesValues) {
    const QString key = QStringLiteral("HKCU\\Software\\Orvelle\\Miruon");
    // There is no hive file yet, and a key that is not found gives exit code 1.
    EXPECT_EQ(reg({QStringLiteral("query"), key}).exitCode, 1);
    // The number is given in hex; the read through RegKey below expects it stored as 2.
    ASSERT_EQ(reg({QStringLiteral("add"), key, QStringLiteral("/v"), QStringLiteral("AutoStart"),
                   QStringLiteral("/t"), QStringLiteral("REG_DWORD"), QStringLiteral("/d"),
                   QStringLiteral("0x2"), QStringLiteral("/f")})
                  .exitCode,
              0);
    // Options may start with a dash as well. Without /t the value becomes a REG_SZ, as the query
    // below shows, and without /f nothing is asked because LogPath does not exist yet.
    ASSERT_EQ(reg({QStringLiteral("add"), key, QStringLiteral("-v"), QStringLiteral("LogPath"),
                   QStringLiteral("-d"), QStringLiteral("/var/log/miruon")})
                  .exitCode,
              0);
    ASSERT_EQ(reg({QStringLiteral("add"), key, QStringLiteral("/ve"), QStringLiteral("/d"),
                   QStringLiteral("기본값"), QStringLiteral("/f")})
                  .exitCode,
              0);

    // Reads the value through the library rather than the tool, so a mistake the tool made both in
    // writing and in printing would not go unnoticed.
    RegKey opened;
    ASSERT_EQ(opened.open(QStringLiteral("Software\\Orvelle\\Miruon"), KEY_READ), ERROR_SUCCESS);
    quint32 type = 0;
    quint32 number = 0;
    quint32 size = sizeof number;
    ASSERT_EQ(opened.queryValue(QStringLiteral("AutoStart"), &type, &number, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(number, 2u);

    // Asks for the name in lower case: the lookup ignores case, and the output shows the spelling
    // it was stored with.
    const ToolRun one =
        reg({QStringLiteral("query"), key, QStringLiteral("/v"), QStringLiteral("logpath")});
    EXPECT_EQ(one.out, QStringLiteral("\nHKEY_CURRENT_USER\\Software\\Orvelle\\Miruon\n    LogPath "
                                      "   REG_SZ    /var/log/miruon\n\n"));
    EXPECT_TRUE(reg({QStringLiteral("query"), key, QStringLiteral("/ve")})
                    .out.contains(QStringLiteral("(Default)    REG_SZ    기본값")));

    // Without /f the tool asks first; "No" leaves the value.
    const ToolRun declined =
        reg({QStringLiteral("add"), key, QStringLiteral("/v"), QStringLiteral("LogPath"),
             QStringLiteral("/d"), QStringLiteral("x")},
            "n\n");
    EXPECT_EQ(declined.exitCode, 1);
    EXPECT_TRUE(
        declined.out.startsWith(QStringLiteral("Value LogPath exists, overwrite (Yes/No)? ")));
    // The whole word is accepted as an answer, just as the single letter was above.
    EXPECT_EQ(reg({QStringLiteral("delete"), key, QStringLiteral("/v"), QStringLiteral("LogPath")},
                  "yes\n")
                  .exitCode,
              0);
    EXPECT_EQ(reg({QStringLiteral("query"), key, QStringLiteral("/v"), QStringLiteral("LogPath")})
                  .exitCode,
              1);

    // 4294967296 is one more than a DWORD can hold. It has to be refused, not wrapped round to 0.
    const ToolRun badNumber =
        reg({QStringLiteral("add"), key, QStringLiteral("/v"), QStringLiteral("n"),
             QStringLiteral("/t"), QStringLiteral("REG_DWORD"), QStringLiteral("/d"),
             QStringLiteral("4294967296"), QStringLiteral("/f")});
    EXPECT_EQ(badNumber.exitCode, 1);
    EXPECT_TRUE(badNumber.err.startsWith(QStringLiteral("ERROR: ")));
    EXPECT_EQ(reg({QStringLiteral("query"), QStringLiteral("HKLM\\Software")}).exitCode, 1);
    EXPECT_EQ(reg({QStringLiteral("frobnicate")}).exitCode, 1);

    // Deletes the parent key, so the last query finds that Miruon below it went too.
    EXPECT_EQ(reg({QStringLiteral("delete"), QStringLiteral("HKCU\\Software\\Orvelle"),
                   QStringLiteral("/f")})
                  .exitCode,
              0);
    EXPECT_EQ(reg({QStringLiteral("query"), key}).exitCode, 1);
}

TEST_F(RegTool, NamesTheWrongLineAndChangesNothing) {
    // The fourth line has a dword without digits. The hive file is in the same text format as a
    // .reg file, so it can be broken by hand like this.
    const QByteArray broken =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:\n";
    testenv::writeFile(hiveFilePath(), broken);
    const ToolRun query = reg({QStringLiteral("query"), QStringLiteral("HKCU\\Software")});
    EXPECT_EQ(query.exitCode, 1);
    EXPECT_TRUE(query.err.contains(QStringLiteral("line 4:"))) << query.err.toStdString();
    EXPECT_EQ(reg({QStringLiteral("add"), QStringLiteral("HKCU\\Software"), QStringLiteral("/v"),
                   QStringLiteral("b"), QStringLiteral("/f")})
                  .exitCode,
              1);
    // The add must not rewrite a hive it could not read in full, as everything it failed to parse
    // would be lost.
    EXPECT_EQ(testenv::readFile(hiveFilePath()), broken);

    // Clears away the broken hive, so that the import is judged by bad.reg alone and a hive file
    // found afterwards could only be its work.
    QFile::remove(hiveFilePath());
    testenv::writeFile(file(QStringLiteral("bad.reg")),
                       "Windows Registry Editor Version "
                       "5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"1\"\r\n\"y\"=hex:zz\r\n");
    const ToolRun import = reg({QStringLiteral("import"), file(QStringLiteral("bad.reg"))});
    EXPECT_EQ(import.exitCode, 1);
    EXPECT_TRUE(import.err.contains(QStringLiteral("bad.reg: line 5:")))
        << import.err.toStdString();
    EXPECT_FALSE(QFile::exists(hiveFilePath())) << "nothing of a broken file is imported";
}

TEST_F(RegTool, AReadOnlyHiveIsReportedAndKept) {
    const QByteArray hive =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n";
    testenv::writeFile(hiveFilePath(), hive);
    ::chmod(QFile::encodeName(hiveFilePath()).constData(), 0400);
    const ToolRun add = reg({QStringLiteral("add"), QStringLiteral("HKCU\\Software"),
                             QStringLiteral("/v"), QStringLiteral("b"), QStringLiteral("/f")});
    EXPECT_EQ(add.exitCode, 1);
    // The whole message is compared, including the path, so the user is told which file to look
    // at.
    EXPECT_EQ(add.err,
              QStringLiteral("ERROR: Access is denied: %1 is read-only.\n").arg(hiveFilePath()));
    EXPECT_EQ(testenv::readFile(hiveFilePath()), hive);
    ::chmod(QFile::encodeName(hiveFilePath()).constData(), 0600);
}

TEST_F(RegTool, RefusesNamesTheRegistryCannotStore) {
    const QString key = QStringLiteral("HKCU\\Software\\Orvelle\\Miruon");
    // Gives the hive some content, so that the comparison at the end has something to lose.
    ASSERT_EQ(reg({QStringLiteral("add"), key, QStringLiteral("/v"), QStringLiteral("Kept"),
                   QStringLiteral("/d"), QStringLiteral("1"), QStringLiteral("/f")})
                  .exitCode,
              0);
    const QByteArray before = testenv::readFile(hiveFilePath());

    // The last case has three names below the root and adds 510 more, which makes 513, just past
    // the 512 levels. It has neither /v nor /ve, so the path alone is at fault.
    const struct {
        QStringList arguments;
        QString says;
    } cases[] = {
        {{key, QStringLiteral("/v"), QStringLiteral("bad\nname")}, QStringLiteral("value name")},
        {{key, QStringLiteral("/v"), QStringLiteral("tab\tname")}, QStringLiteral("value name")},
        {{key + QStringLiteral("\\bad\nkey"), QStringLiteral("/ve")}, QStringLiteral("key name")},
        {{key + QStringLiteral("\\a").repeated(510)}, QStringLiteral("512 levels")},
    };
    for (const auto& c : cases) {
        const ToolRun run =
            reg(QStringList{QStringLiteral("add")} + c.arguments +
                QStringList{QStringLiteral("/d"), QStringLiteral("x"), QStringLiteral("/f")});
        EXPECT_EQ(run.exitCode, 1) << c.says.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("ERROR: ")) && run.err.contains(c.says))
            << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    // Compares the whole file, so not even the leading part of a refused key path may have been
    // created.
    EXPECT_EQ(testenv::readFile(hiveFilePath()), before);
    EXPECT_EQ(
        reg({QStringLiteral("query"), key, QStringLiteral("/v"), QStringLiteral("Kept")}).exitCode,
        0);
}

TEST_F(RegTool, ReportsAHiveNestedTooDeepInsteadOfCrashing) {
    // Written straight into the file because the tool refuses to add such a key. 200001 nested
    // names would exhaust the stack of code that recursed once per level.
    testenv::writeFile(hiveFilePath(),
                       "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software" +
                           QByteArray("\\a").repeated(200000) + "]\n\"x\"=dword:00000001\n");
    const ToolRun query = reg({QStringLiteral("query"), QStringLiteral("HKCU\\Software")});
    EXPECT_FALSE(query.crashed);
    EXPECT_EQ(query.exitCode, 1);
    EXPECT_TRUE(query.err.contains(QStringLiteral("line 3:")) &&
                query.err.contains(QStringLiteral("512 levels")))
        << query.err.toStdString();
}

TEST_F(RegTool, AnswersHelpAndVersion) {
    const ToolRun windowsHelp = reg({QStringLiteral("/?")});
    EXPECT_EQ(windowsHelp.exitCode, 0);
    EXPECT_TRUE(windowsHelp.out.startsWith(QStringLiteral("REG Operation [Parameter List]")));
    // Help is also given when the option follows an operation, and the text is the same in each
    // form.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--help")},
          QStringList{QStringLiteral("query"), QStringLiteral("--help")}}) {
        const ToolRun help = reg(arguments);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out, windowsHelp.out);
    }
    EXPECT_TRUE(windowsHelp.out.contains(hiveFilePath())) << "says where the registry is";

    const ToolRun version = reg({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // The version macro is a string literal that the compiler joins to its neighbours, so the tool
    // and this test must be built with the same value.
    EXPECT_EQ(version.out, QStringLiteral("reg " PROJECT_VERSION_TEXT "\n"));
}
