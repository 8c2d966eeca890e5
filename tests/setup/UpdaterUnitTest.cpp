// The updater task's unit as systemd reads it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "setup/install/UpdaterUnit.h"
#include "tests/common/TestEnvironment.h"

namespace {

TEST(UpdaterUnit, RunsTheUpdaterOnlyWhenAskedAndLetsTheSetupOutliveIt) {
    const QString text = setup::updaterUnitText(QStringLiteral("/home/m/Orvelle/Miruon/Patchwell"));
    // The line breaks on both sides make this match a whole line, so an argument after the quoted
    // path would fail it.
    EXPECT_TRUE(text.contains(QLatin1String("\nExecStart=\"/home/m/Orvelle/Miruon/Patchwell\"\n")));
    // With this mode systemd kills only the unit's main process when the unit stops, so a setup
    // program the updater has started lives on.
    EXPECT_TRUE(text.contains(QLatin1String("\nKillMode=process\n")));
    // Without an [Install] section the unit cannot be enabled to start by itself, and without
    // Restart= systemd does not run it again after it ends.
    for (const char* absent : {"[Install]", "Restart=", "Timer", "Environment"}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(text.contains(QLatin1String(absent)));
    }
}

// systemd-analyze checks the program path as the manager would run it.
TEST(UpdaterUnit, SystemdFindsTheUpdaterInAnOddFolder) {
    if (QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty())
        GTEST_SKIP() << "no systemd-analyze";
    // Each odd character means something to systemd in a command line: a space separates
    // arguments, % begins a specifier and $ a variable. The unit text must keep all three literal.
    const QString folder = testenv::root() + QStringLiteral("/my apps 100% $HOME");
    const QString updater = folder + QStringLiteral("/Patchwell");
    testenv::writeFile(updater, "#!/bin/sh\n");
    // The file needs its execute permission, because the verification also looks at whether the
    // command can be run.
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::ExeOwner);
    const QString unit = testenv::root() + QStringLiteral("/updater.service");
    testenv::writeFile(unit, setup::updaterUnitText(updater).toUtf8());

    QProcess analyze;
    analyze.setProcessChannelMode(QProcess::MergedChannels);
    analyze.start(QStringLiteral("systemd-analyze"),
                  {QStringLiteral("verify"), QStringLiteral("--user"), unit});
    ASSERT_TRUE(analyze.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(analyze.readAll());
    // The tool may be installed where no manager can be set up, as in some containers; that says
    // nothing about the unit, so the test is skipped.
    if (output.contains(QLatin1String("Failed to initialize manager")))
        GTEST_SKIP() << "systemd-analyze cannot run here: " << output.toStdString();
    EXPECT_EQ(analyze.exitCode(), 0) << output.toStdString();
}

TEST(UpdaterUnit, NoUnitForAPathSystemdRefusesAsAProgram) {
    // After C++ unescaping the paths hold a single quote, a double quote, a backslash and a tab.
    // An empty text is how the function refuses them.
    for (const char* path : {"/home/m/it's/Patchwell", "/home/m/a\"b/Patchwell",
                             "/home/m/a\\b/Patchwell", "/home/m/a\tb/Patchwell"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(setup::updaterUnitText(QString::fromUtf8(path)).isEmpty());
    }
}

}  // namespace
