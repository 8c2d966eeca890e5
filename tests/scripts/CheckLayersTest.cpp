// scripts/check-layers: the layers' include rule, on small trees of one include each, and on
// the repository itself.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "tests/common/TestEnvironment.h"

namespace {

// What one run of the script gave. An exit code of -1 means that it did not finish; as the tests
// compare with 0 or 1, such a run fails whichever result was expected.
struct Outcome {
    int exitCode = -1;
    QString errors;
};

// Runs the script with `root` as its one argument and waits up to 60 seconds. A script that cannot
// start or takes longer gives the default Outcome, with no error text.
Outcome CheckLayers(const QString& root) {
    QProcess check;
    check.start(QStringLiteral(CHECK_LAYERS), {root});
    if (!check.waitForFinished(60000))
        return {};
    return {check.exitCode(), QString::fromUtf8(check.readAllStandardError())};
}

// A tree of one source file, `file`, with one line that includes `target`, beside the headers
// of the usual layers.
QString TreeWith(const QString& name, const QString& file, const QString& target) {
    const QString root = testenv::root() + QStringLiteral("/trees/") + name;
    // A tree left under the same name would bring a second source file into the check.
    QDir(root).removeRecursively();
    for (const char* header : {"platform/files/Paths.h", "support/Settings.h", "ui/gdi/DC.h"})
        testenv::writeFile(root + u'/' + QLatin1String(header), "#pragma once\n");
    testenv::writeFile(root + u'/' + file,
                       "// a source\n#include <QString>\n\n#include \"" + target.toUtf8() + "\"\n");
    return root;
}

// Each case gets a numbered tree of its own. Some targets, such as ui/dialog/DialogEx.h, are never
// created and still have to pass, so the verdict must come from the two paths and not from finding
// the header. A file in newfolder fails even with platform/files/Paths.h, which support may
// include.
TEST(CheckLayers, AnIncludeUpALayerOrAcrossProgramsFailsWithItsPlace) {
    const struct {
        const char* file;
        const char* target;
        bool keeps;
    } cases[] = {
        {"support/Settings.cpp", "platform/files/Paths.h", true},
        {"support/Settings.cpp", "ui/wnd/Wnd.h", false},
        {"platform/files/Paths.cpp", "support/Settings.h", false},
        {"ui/button/SkinButton.cpp", "ui/dialog/DialogEx.h", true},
        {"ui/button/SkinButton.cpp", "support/Settings.h", true},
        {"ui/gdi/DC.cpp", "ui/wnd/Wnd.h", false},
        {"ui/wnd/Wnd.cpp", "ui/dialog/DialogEx.h", false},
        {"ui/button/SkinButton.cpp", "ui/edit/SkinEdit.h", false},
        {"agent/MainDlg.cpp", "ui/tray/SystemTray.h", true},
        {"agent/MainDlg.cpp", "updater/PatchwellDlg.h", false},
        {"viewer/CADEditor.cpp", "cadeditor/CadEditor.h", true},
        {"viewer/CADEditor.cpp", "ui/gdi/DC.h", false},
        {"cadeditor/CadEditor.cpp", "viewer/CADEditor.h", false},
        {"devserver/Server.cpp", "support/Settings.h", false},
        {"tests/ui/AnyTest.cpp", "agent/MainDlg.h", true},
        {"newfolder/Part.cpp", "platform/files/Paths.h", false},
    };
    int number = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.file) + " includes " + test.target);
        const QString file = QString::fromLatin1(test.file);
        const Outcome outcome =
            CheckLayers(TreeWith(QString::number(++number), file, QLatin1String(test.target)));
        EXPECT_EQ(outcome.exitCode, test.keeps ? 0 : 1) << outcome.errors.toStdString();
        // A failing run has to begin its errors with the source file and a colon; what follows is
        // not compared.
        if (!test.keeps) {
            EXPECT_TRUE(outcome.errors.startsWith(file + u':')) << outcome.errors.toStdString();
        }
    }
}

TEST(CheckLayers, TheRepositoryKeepsItsLayers) {
    const Outcome outcome = CheckLayers(QStringLiteral(PROJECT_SOURCE_DIR));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
}

}  // namespace
