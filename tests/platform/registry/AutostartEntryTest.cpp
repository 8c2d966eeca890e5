#include "platform/registry/AutostartEntry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/files/XdgDirs.h"
#include "platform/registry/Registry.h"
#include "tests/common/TestEnvironment.h"

using namespace platform;

namespace {

QString execLineOf(const QString& valueName) {
    const QString entry = QString::fromUtf8(testenv::readFile(autostartEntryPath(valueName)));
    for (const QString& line : entry.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5);
    }
    return QStringLiteral("<no entry>");
}

}  // namespace

TEST(Autostart, CommandLinesSplitAsWindowsProgramsSplitThem) {
    const struct {
        QString commandLine;
        QStringList arguments;
    } cases[] = {
        {QStringLiteral("\"/opt/My Apps/Miruon\" /AutoStart"),
         {QStringLiteral("/opt/My Apps/Miruon"), QStringLiteral("/AutoStart")}},
        {QStringLiteral("  /usr/bin/prog   a\tb  "),
         {QStringLiteral("/usr/bin/prog"), QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("C:\\dir\\\"x y\" \"a b\" c\\\\\"d\" e\\\"f"),
         {QStringLiteral("C:\\dir\\x y"), QStringLiteral("a b"), QStringLiteral("c\\d"),
          QStringLiteral("e\"f")}},
        {QStringLiteral("p \"a\"\"b\" \"\" x\\y"),
         {QStringLiteral("p"), QStringLiteral("a\"b"), QString(), QStringLiteral("x\\y")}},
        {QStringLiteral("\"/opt/a\"\"b/Miruon\" /AutoStart"),
         {QStringLiteral("/opt/a\"b/Miruon"), QStringLiteral("/AutoStart")}},
        {QStringLiteral("   "), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitWindowsCommandLine(c.commandLine), c.arguments)
            << c.commandLine.toStdString();
    }
}

TEST(Autostart, ExecLinesQuoteWhatTheDesktopWouldReadOtherwise) {
    EXPECT_EQ(desktopExecLine({QStringLiteral("/opt/Miruon"), QStringLiteral("/AutoStart")}),
              QStringLiteral("/opt/Miruon /AutoStart"));
    EXPECT_EQ(desktopExecLine({QStringLiteral("/opt/My Apps/Miruon")}),
              QStringLiteral("\"/opt/My Apps/Miruon\""));
    EXPECT_EQ(desktopExecLine({QStringLiteral("/p"), QStringLiteral("$HOME;`rm`\"\\")}),
              QStringLiteral("/p \"\\$HOME;\\`rm\\`\\\"\\\\\""));
    EXPECT_EQ(desktopExecLine({QStringLiteral("/p"), QStringLiteral("100%"), QString()}),
              QStringLiteral("/p 100%% \"\""));
}

TEST(Autostart, RunValuesFollowIntoDesktopEntries) {
    QFile::remove(hiveFilePath());
    const QString run = QString::fromLatin1(kRunKeyPath);
    const QString name = QStringLiteral("미르온");
    RegKey key;
    ASSERT_EQ(key.create(run, KEY_ALL_ACCESS), ERROR_SUCCESS);

    ASSERT_EQ(key.setText(name, QStringLiteral("\"/opt/My Apps/Miruon\" /AutoStart")),
              ERROR_SUCCESS);
    EXPECT_EQ(execLineOf(name), QStringLiteral("\"/opt/My Apps/Miruon\" /AutoStart"));
    const QString entry = QString::fromUtf8(testenv::readFile(autostartEntryPath(name)));
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nName=미르온\n")));

    ASSERT_EQ(key.setText(name, QStringLiteral("/opt/Miruon /AutoStart")), ERROR_SUCCESS);
    EXPECT_EQ(execLineOf(name), QStringLiteral("/opt/Miruon /AutoStart"));

    // A name that looks like a path still lands in the autostart folder.
    const QString sneaky = QStringLiteral("../../evil");
    ASSERT_EQ(key.setText(sneaky, QStringLiteral("/bin/true")), ERROR_SUCCESS);
    EXPECT_EQ(QFileInfo(autostartEntryPath(sneaky)).path(),
              configHome() + QStringLiteral("/autostart"));
    EXPECT_EQ(execLineOf(sneaky), QStringLiteral("/bin/true"));

    ASSERT_EQ(key.deleteValue(name), ERROR_SUCCESS);
    EXPECT_FALSE(QFile::exists(autostartEntryPath(name)));
    ASSERT_EQ(key.setDword(sneaky, 1), ERROR_SUCCESS);
    EXPECT_FALSE(QFile::exists(autostartEntryPath(sneaky))) << "only text values start programs";

    ASSERT_EQ(key.setText(name, QStringLiteral("/opt/Miruon")), ERROR_SUCCESS);
    ASSERT_EQ(regDeleteTree(QStringLiteral("Software\\Microsoft")), ERROR_SUCCESS);
    EXPECT_FALSE(QFile::exists(autostartEntryPath(name)));

    RegKey other;
    ASSERT_EQ(other.create(QStringLiteral("Software\\Elsewhere"), KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(other.setText(name, QStringLiteral("/opt/Miruon")), ERROR_SUCCESS);
    EXPECT_FALSE(QFile::exists(autostartEntryPath(name)));
}
