// Desktop entries as they are installed: their programs named by the installed path, and
// valid for the desktop's own checker whatever that path holds.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "setup/install/DesktopIntegration.h"
#include "tests/common/TestEnvironment.h"

namespace {

// A program must match one of these names as a whole: "Miruon" is also the start of "MiruonSetup"
// and "MiruonX", and the latter is not to be rewritten.
const QStringList kPrograms = {QStringLiteral("Miruon"), QStringLiteral("mrcad"),
                               QStringLiteral("MiruonSetup")};

TEST(DesktopEntry, NamesTheInstalledProgramsAndLeavesTheRestAlone) {
    const QString app = QStringLiteral("/home/m/.local/share/Orvelle/Miruon");
    // Only the value's program name is replaced; arguments and the spaces around '=' stay. A name
    // already in quotes is left alone, and so is a key that merely ends in "Exec".
    const struct {
        const char* line;
        QString expected;
    } cases[] = {
        {"Exec=Miruon", QStringLiteral("Exec=%1/Miruon").arg(app)},
        {"Exec=mrcad %f", QStringLiteral("Exec=%1/mrcad %f").arg(app)},
        {"Exec = MiruonSetup /Uninstall",
         QStringLiteral("Exec = %1/MiruonSetup /Uninstall").arg(app)},
        {"TryExec=mrcad", QStringLiteral("TryExec=%1/mrcad").arg(app)},
        {"Exec=xdg-open https://www.orvelle.com",
         QStringLiteral("Exec=xdg-open https://www.orvelle.com")},
        {"Exec=\"Miruon\"", QStringLiteral("Exec=\"Miruon\"")},
        {"Exec=MiruonX", QStringLiteral("Exec=MiruonX")},
        {"Name=Miruon", QStringLiteral("Name=Miruon")},
        {"X-Exec=Miruon", QStringLiteral("X-Exec=Miruon")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(setup::installedDesktopEntry(QString::fromUtf8(c.line), app, kPrograms),
                  c.expected);
    }
    EXPECT_EQ(setup::installedDesktopEntry(QStringLiteral("[Desktop Entry]\nExec=Miruon\n"
                                                          "TryExec=Miruon\n"),
                                           app, kPrograms),
              QStringLiteral("[Desktop Entry]\nExec=%1/Miruon\nTryExec=%1/Miruon\n").arg(app));
}

// Spaces, "%" and "$" in the installation folder still make a valid entry that runs it.
TEST(DesktopEntry, AnOddFolderStillMakesAValidEntry) {
    // A space needs quotes in an Exec line, '%' starts a field code and '$' is reserved inside
    // quotes, so each takes its own treatment.
    const QString app = testenv::root() + QStringLiteral("/my apps %x $HOME/Miruon");
    const QString entry = setup::installedDesktopEntry(
        QStringLiteral("[Desktop Entry]\nType=Application\nName=Miruon\nExec=Miruon\n"
                       "TryExec=Miruon\nActions=Uninstall;\n\n[Desktop Action Uninstall]\n"
                       "Name=Uninstall\nExec=MiruonSetup /Uninstall\n"),
        app, kPrograms);
    // An Exec value is unescaped twice, first as a string and then as a quoted argument, so '$'
    // needs two backslashes in the file. '%' is doubled. The part "%x $HOME" is thus written as
    // "%%x \\$HOME". The '%' replacement must come before .arg() inserts the path, which is not
    // scanned again for a single argument.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"%1/Miruon\"")
                                   .arg(QString(app)
                                            .replace(u'%', QStringLiteral("%%"))
                                            .replace(u'$', QStringLiteral("\\\\$")))))
        << entry.toStdString();
    // The validator also looks at the file's name, which has to end in ".desktop".
    const QString file = testenv::root() + QStringLiteral("/orvelle-miruon.desktop");
    testenv::writeFile(file, entry.toUtf8());
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {file});
    // This also fails when the validator is not installed, since a process that never started
    // cannot finish.
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
}

}  // namespace
