// The panels follow the drawing through every change, undo and redo; a panel closed by its own
// button is reported off, as its command would have it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include "cadeditor/envelope/CommandResult.h"
#include "cadeditor/panels/ExplorerPanel.h"
#include "cadeditor/panels/FileDialogs.h"
#include "cadeditor/panels/PropertiesPanel.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/common/EventWait.h"
#include "tests/common/TestEnvironment.h"

using namespace harness;

namespace {

// The texts of a tree's rows, top-level and one level below, "parent/child".
QStringList rowsOf(const QTreeWidget& tree) {
    // Value columns are joined with "=", so a two-column property row reads "길이=5.0000" while a
    // one-column explorer row is its bare text. Children give column 0 alone, and rows two levels
    // down are not visited.
    QStringList rows;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = tree.topLevelItem(i);
        rows << top->text(0) + (top->columnCount() > 1 ? u'=' + top->text(1) : QString());
        for (int j = 0; j < top->childCount(); ++j)
            rows << top->text(0) + u'/' + top->child(j)->text(0);
    }
    return rows;
}

}  // namespace

// The steps build on one another: one line is drawn, selected, undone, redone and saved, and the
// panels and the modified flag are read after the changes. Moving a step changes the counts the
// later ones expect.
TEST(cadPanels, ExplorerAndPropertiesFollowEveryChangeUndoRedoAndSaveAs) {
    QTemporaryDir folder;
    cad::CadEditor editor;
    editor.resize(900, 700);
    editor.ProcessXML(commands(QStringLiteral("Explorer, on, Properties, on")));
    editor.show();
    auto* explorer = editor.findChild<cad::ExplorerPanel*>();
    auto* properties = editor.findChild<cad::PropertiesPanel*>();
    ASSERT_TRUE(explorer && properties);
    // Made after the panels are switched on, so it records what the drawing commands emit from
    // here on.
    QSignalSpy modified(&editor, &cad::CadEditor::modificationChanged);
    // Polls for up to two seconds and gives false on timeout, so a panel may refresh from the
    // event loop instead of inside the command.
    const auto shows = [&](const QTreeWidget& tree, const QString& row) {
        return testenv::waitUntil([&] { return rowsOf(tree).contains(row); }, 2000);
    };
    EXPECT_TRUE(shows(*explorer, QStringLiteral("새 도면/개체 (0)")));

    editor.runCommand(QStringLiteral("Line"));
    editor.runCommand(QStringLiteral("0,0"));
    editor.runCommand(QStringLiteral("3,4"));
    editor.runCommand(QString());
    EXPECT_TRUE(shows(*explorer, QStringLiteral("새 도면/개체 (1)")));
    // takeFirst removes the record it reads, which leaves the undo's signal as the first one for
    // the check further down.
    EXPECT_EQ(modified.takeFirst().at(0).toBool(), true);
    editor.runCommand(QStringLiteral("Selectall"));
    // The line from 0,0 to 3,4 is 5 long, shown with four decimals.
    EXPECT_TRUE(shows(*properties, QStringLiteral("길이=5.0000")));

    editor.runCommand(QStringLiteral("Undo"));
    EXPECT_TRUE(shows(*explorer, QStringLiteral("새 도면/개체 (0)")));
    EXPECT_TRUE(shows(*properties, QStringLiteral("선택=0개")));
    EXPECT_EQ(modified.takeFirst().at(0).toBool(), false) << "back where it started";
    editor.runCommand(QStringLiteral("Redo"));
    EXPECT_TRUE(shows(*explorer, QStringLiteral("새 도면/개체 (1)")));

    const QString saved = folder.filePath(QStringLiteral("plan B.dxf"));
    editor.runCommand(QStringLiteral("SaveAs ") + saved);
    EXPECT_TRUE(shows(*explorer, QStringLiteral("plan B.dxf/개체 (1)")));
    EXPECT_FALSE(editor.isModified());
    // last() instead of takeFirst(): a signal from the redo may still be queued ahead of the one
    // the save emits.
    EXPECT_EQ(modified.last().at(0).toBool(), false);
}

TEST(cadPanels, APanelClosedByItsOwnButtonIsReportedOff) {
    cad::CadEditor editor;
    editor.resize(900, 700);
    editor.show();
    // The spy has to exist before the command that opens the panel, or the first "on" report would
    // be missed.
    QSignalSpy changes(&editor, &cad::CadEditor::panelChanged);
    editor.ProcessXML(commands(QStringLiteral("Explorer, on")));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.takeFirst(), (QList<QVariant>{QStringLiteral("Explorer"), true}));

    // The dock's object name is lower case, unlike the command name "Explorer" used in the reports
    // and in isPanelOn.
    auto* dock = editor.findChild<QDockWidget*>(QStringLiteral("explorer"));
    ASSERT_TRUE(dock && dock->isVisible());
    dock->close();  // its own ×
    // Exactly one report for one close; the assertion also keeps takeFirst from running on an
    // empty list.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.takeFirst(), (QList<QVariant>{QStringLiteral("Explorer"), false}));
    EXPECT_FALSE(editor.isPanelOn(QStringLiteral("Explorer")));
    // So the next toggle shows it again.
    editor.ProcessXML(commands(QStringLiteral("Explorer")));
    // The same pointer is used after the close, so the test relies on the dock being hidden and
    // kept, not deleted.
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(changes.takeFirst(), (QList<QVariant>{QStringLiteral("Explorer"), true}));
}

// The control's file dialog tells each file's kind in Korean, and its columns are as wide as
// what they show: no "Folder", no text cut short.
TEST(cadPanels, TheFileDialogNamesKindsInKoreanInColumnsThatFitThem) {
    QTemporaryDir folder;
    // One folder and two files give the three rows that the inspection below waits for.
    QDir(folder.path()).mkpath(QStringLiteral("현장 사진"));
    testenv::writeFile(folder.filePath(QStringLiteral("1층 평면도 (최종 수정본).dxf")), "0\nEOF\n");
    testenv::writeFile(folder.filePath(QStringLiteral("site.dwg")), "AC1032");
    QStringList kinds;
    QString cutShort;
    QTimer inspect;
    // chooseFile blocks in the dialog's own event loop, so the dialog is inspected from a timer
    // that was started before the call.
    QObject::connect(&inspect, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* details =
            dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        // The file model fills in the background. Until the dialog, its detail view and three rows
        // are there, this tick does nothing and the next one tries again.
        if (!details || details->model()->rowCount(details->rootIndex()) < 3)
            return;
        // Time for the columns to settle before their widths are measured.
        testenv::pumpEvents(200);
        const QAbstractItemModel* model = details->model();
        for (int row = 0; row < model->rowCount(details->rootIndex()); ++row) {
            // In Qt's file model column 2 is the kind; the loop below measures size, kind and
            // date, and leaves out the name in column 0.
            kinds << model->index(row, 2, details->rootIndex()).data().toString();
            for (int column = 1; column < 4; ++column) {
                const QModelIndex cell = model->index(row, column, details->rootIndex());
                const int needed = details->fontMetrics().horizontalAdvance(cell.data().toString());
                if (!details->isColumnHidden(column) && details->columnWidth(column) < needed)
                    cutShort += cell.data().toString() + u' ';
            }
        }
        // Ends the modal loop; chooseFile then returns the empty string expected below.
        dialog->reject();
    });
    inspect.start(50);
    EXPECT_EQ(
        cad::chooseFile(nullptr, QStringLiteral("도면 열기"), folder.path(), QString(), false),
        QString());
    // Sorting makes the comparison independent of the dialog's row order; Latin letters sort
    // before Hangul, so the folder comes last.
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("DWG 도면"), QStringLiteral("DXF 도면"),
                                  QStringLiteral("폴더")}));
    EXPECT_TRUE(cutShort.isEmpty()) << cutShort.toStdString();
}
