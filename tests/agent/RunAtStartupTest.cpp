/*
 * Calls SetRunAtStartup and checks the two things it leaves behind: a value under the Run key of a
 * registry hive that is kept in a file, and the desktop's autostart entry. A test starts with no
 * hive file, so the key exists only once createRunKey has run. Two tests call the function in this
 * process, where the path written is the test program's own. The other two copy a probe program to
 * a folder of their choice and run it there, because the path under test is that of the running
 * program.
 */
#include "agent/RunAtStartup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/registry/AutostartEntry.h"
#include "platform/registry/Registry.h"
#include "support/Helpers.h"
#include "tests/common/EventWait.h"
#include "tests/common/TestEnvironment.h"

using namespace platform;

namespace {

const QString kValueName = QStringLiteral("미르온");

class RunAtStartup : public testing::Test {
protected:
    // Only the hive goes. An autostart entry would outlive its test, so the tests that create one
    // switch it off again at their end.
    void SetUp() override { QFile::remove(hiveFilePath()); }

    static void createRunKey() {
        RegKey key;
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(key.create(QString::fromLatin1(kRunKeyPath), KEY_ALL_ACCESS), ERROR_SUCCESS);
    }

    // Answers the text of the value or a marker in angle brackets, so that one comparison tells a
    // missing key, a missing value and a wrong type apart.
    static QString runValue() {
        RegKey key;
        if (key.open(QString::fromLatin1(kRunKeyPath), KEY_READ) != ERROR_SUCCESS)
            return QStringLiteral("<no key>");
        quint32 type = 0;
        quint32 size = 0;
        // With no buffer the call answers only the size in bytes, which the second call needs for
        // its buffer.
        if (key.queryValue(kValueName, &type, nullptr, &size) != ERROR_SUCCESS)
            return QStringLiteral("<no value>");
        QByteArray data(qsizetype(size), '\0');
        key.queryValue(kValueName, &type, data.data(), &size);
        return type == REG_SZ ? regTextFromData(data) : QStringLiteral("<not REG_SZ>");
    }

    // The probe program copied to `folder`, as the agent would be installed there.
    static QString installProbe(const QString& folder, const QString& name) {
        QDir().mkpath(folder);
        const QString path = folder + u'/' + name;
        // QFile::copy keeps the permissions, so the copy can be run, and refuses to overwrite: the
        // folder must not hold a file of this name yet.
        EXPECT_TRUE(QFile::copy(QStringLiteral(RUN_AT_STARTUP_PROBE), path));
        return path;
    }

    static int runProbe(const QString& probe, const QString& command) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(probe, {command});
        // -1 stands for a probe that did not finish in time, apart from its own answers 0 (true)
        // and 1 (false).
        return process.waitForFinished(30000) ? process.exitCode() : -1;
    }
};

}  // namespace

TEST_F(RunAtStartup, EnablingWritesTheValueAndTheDesktopsEntry) {
    createRunKey();
    ASSERT_TRUE(SetRunAtStartup(true));
    EXPECT_EQ(runValue(), u'"' + GetModulePath() + QStringLiteral("\" /AutoStart"));
    EXPECT_TRUE(QFile::exists(autostartEntryPath(kValueName)));

    ASSERT_TRUE(SetRunAtStartup(true)) << "written again at every start";
    ASSERT_TRUE(SetRunAtStartup(false));
    // Switching off deletes the value and leaves the key, otherwise this would read "<no key>".
    EXPECT_EQ(runValue(), QStringLiteral("<no value>"));
    EXPECT_FALSE(QFile::exists(autostartEntryPath(kValueName)));
}

TEST_F(RunAtStartup, WithoutTheValueOrTheKeyNothingChanges) {
    createRunKey();
    // The whole file is compared byte for byte, so a refused call that still wrote something would
    // show.
    const QByteArray hive = testenv::readFile(hiveFilePath());
    EXPECT_FALSE(SetRunAtStartup(false)) << "no value to delete";
    EXPECT_EQ(testenv::readFile(hiveFilePath()), hive);

    // The Run key goes with its parent. Enabling must then answer false and not create the key
    // again.
    ASSERT_EQ(regDeleteTree(QStringLiteral("Software\\Microsoft")), ERROR_SUCCESS);
    const QByteArray withoutKey = testenv::readFile(hiveFilePath());
    EXPECT_FALSE(SetRunAtStartup(true));
    EXPECT_FALSE(SetRunAtStartup(false));
    EXPECT_EQ(testenv::readFile(hiveFilePath()), withoutKey);
    EXPECT_EQ(runValue(), QStringLiteral("<no key>"));
    EXPECT_FALSE(QFile::exists(autostartEntryPath(kValueName)));
}

TEST_F(RunAtStartup, TheDesktopStartsTheAgentAtItsExactPathWithTheSwitch) {
    createRunKey();
    // Blanks need quotes in the entry's command line, and double quotes, backquotes, dollar signs
    // and backslashes need escaping even inside them. A slip in any of these would start another
    // path or none.
    const QString folder =
        testenv::root() + QStringLiteral("/Program Files \"Q\" 'S' 미르온 $HOME `x` a\\b");
    const QString agent = installProbe(folder, QStringLiteral("Miruon agent"));
    ASSERT_EQ(runProbe(agent, QStringLiteral("enable")), 0);
    const QString entry = autostartEntryPath(kValueName);
    ASSERT_TRUE(QFile::exists(entry));

    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();

    // GLib's launcher reads the entry as a desktop session does at log-in.
    const QString record = testenv::root() + QStringLiteral("/started");
    QProcess launch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("RUN_AT_STARTUP_RECORD"), record);
    launch.setProcessEnvironment(environment);
    launch.setProcessChannelMode(QProcess::ForwardedChannels);
    launch.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry});
    ASSERT_TRUE(launch.waitForFinished(30000));
    EXPECT_EQ(launch.exitCode(), 0);
    // The launcher can end before the program it started has written its record, so the test waits
    // for the file.
    testenv::waitUntil([&] { return QFile::exists(record); });
    const QStringList started =
        QFile::decodeName(testenv::readFile(record)).split(u'\n', Qt::SkipEmptyParts);
    // The path comes twice: first as GetModulePath gives it, then as argv[0].
    EXPECT_EQ(started, QStringList({agent, agent, QStringLiteral("/AutoStart")}))
        << "the program that ran, then its arguments";

    ASSERT_EQ(runProbe(agent, QStringLiteral("disable")), 0);
    EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(RunAtStartup, APathTooLongForTheValueIsNotWritten) {
    createRunKey();
    QString folder = testenv::root();
    // Each round adds 15 characters, so a root of 20 reaches 260 after 16 rounds. Many short
    // folder names are used because a single one of that length would break the file system's
    // limit for a name.
    while (folder.size() < 260)
        folder += QStringLiteral("/Orvelle Miruon");
    const QString agent = installProbe(folder, QStringLiteral("Miruon"));
    // 1 is the probe's answer for false, so the program did run from the long path and refused.
    EXPECT_EQ(runProbe(agent, QStringLiteral("enable")), 1);
    EXPECT_EQ(runValue(), QStringLiteral("<no value>"));
    EXPECT_FALSE(QFile::exists(autostartEntryPath(kValueName)));
}
