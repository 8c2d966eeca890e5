// Keys typed wherever the focus is in the control's window reach the command line and the
// running tool, as in every CAD program; an edit box being edited keeps its own.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

#include "cadeditor/document/Document.h"
#include "cadeditor/panels/CommandLinePanel.h"
#include "cadeditor/panels/ExplorerPanel.h"
#include "cadeditor/panels/LayersPanel.h"
#include "cadeditor/tools/ToolManager.h"
#include "cadeditor/view/CadView.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/common/EventWait.h"

using namespace harness;

namespace {

// The control as a window of its own, shown and active, with some panels on.
class Typing : public ::testing::Test {
protected:
    void SetUp() override {
        editor.resize(900, 700);
        editor.ProcessXML(commands(QStringLiteral("Explorer, on, Layers, on, Commandline, on")));
        editor.show();
        editor.activateWindow();
        ASSERT_TRUE(testenv::waitUntil([&] { return QApplication::activeWindow() == &editor; }));
        explorer = editor.findChild<cad::ExplorerPanel*>();
        ASSERT_TRUE(explorer);
    }

    // Each key to whatever has the focus, as the window system hands it over.
    void type(const QString& keys) {
        for (const QChar c : keys) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus);
            QTest::keyClick(focus, c.toLatin1());
        }
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, key, modifiers);
    }
    void focus(QWidget* widget) {
        widget->setFocus();
        ASSERT_TRUE(testenv::waitUntil([&] { return widget->hasFocus(); }));
    }
    QLineEdit* commandLine() { return editor.commandLine().lineEdit(); }

    cad::CadEditor editor;
    cad::ExplorerPanel* explorer = nullptr;
};

}  // namespace

// The distance tool asking for its first point takes "0,0" Enter "3,4" Enter typed over the
// Explorer, with the command line shown or hidden.
TEST_F(Typing, AToolTakesPointsTypedOverThePanels) {
    ReportLog log(editor);
    for (const bool commandLineShown : {true, false}) {
        SCOPED_TRACE(commandLineShown ? "to the command line" : "to the view");
        editor.ProcessXML(commands(commandLineShown ? QStringLiteral("Commandline, on")
                                                    : QStringLiteral("Commandline, off")));
        log.clear();
        editor.ProcessXML(commands(QStringLiteral("Distance")));
        focus(explorer);
        const QTreeWidgetItem* before = explorer->currentItem();
        type(QStringLiteral("0,0"));
        press(Qt::Key_Return);
        type(QStringLiteral("3,4"));
        press(Qt::Key_Return);
        EXPECT_TRUE(editor.tools().isIdle());
        const auto measures = log.of(QStringLiteral("Measure"));
        ASSERT_EQ(measures.size(), 1u);
        EXPECT_EQ(measures[0].value, QStringLiteral("5"));
        EXPECT_EQ(explorer->currentItem(), before) << "the tree searched for nothing";
        if (commandLineShown)
            EXPECT_TRUE(commandLine()->hasFocus());
        else
            EXPECT_TRUE(editor.view().hasFocus());
    }
}

// Escape over a panel or at the command line cancels the running tool; Backspace takes back
// a letter typed.
TEST_F(Typing, EscapeAndBackspaceReachTheCommandLineFromAnywhere) {
    editor.ProcessXML(commands(QStringLiteral("Line")));
    focus(explorer);
    type(QStringLiteral("12,"));
    press(Qt::Key_Backspace);
    EXPECT_EQ(commandLine()->text(), QStringLiteral("12"));
    focus(explorer);
    press(Qt::Key_Escape);
    EXPECT_TRUE(editor.tools().isIdle());
    EXPECT_TRUE(commandLine()->text().isEmpty());

    editor.ProcessXML(commands(QStringLiteral("Line")));
    focus(commandLine());
    type(QStringLiteral("1,1"));
    press(Qt::Key_Escape);
    EXPECT_TRUE(editor.tools().isIdle());
    EXPECT_TRUE(commandLine()->text().isEmpty());
}

// Ctrl+Z and Ctrl+Y undo and redo the drawing from the command line and from a panel; a
// layer's name being edited keeps its keys, Ctrl+Z undoing its letters.
TEST_F(Typing, UndoAndRedoKeysChangeTheDrawingAndAnEditBoxKeepsItsKeys) {
    editor.ProcessXML(commands(QStringLiteral("Line")));
    focus(commandLine());
    for (const char* point : {"0,0", "10,0"}) {
        type(QString::fromLatin1(point));
        press(Qt::Key_Return);
    }
    press(Qt::Key_Escape);
    ASSERT_EQ(editor.document().modelSpace().size(), 1u);
    type(QStringLiteral("ab"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.document().modelSpace().size(), 0u) << "the line, not the letters";
    EXPECT_EQ(commandLine()->text(), QStringLiteral("ab"));
    focus(explorer);
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(editor.document().modelSpace().size(), 1u);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.document().modelSpace().size(), 1u) << "nothing more to redo";

    auto* layers = editor.findChild<cad::LayersPanel*>();
    ASSERT_TRUE(layers);
    const int added = layers->addLayer();
    const size_t layerCount = editor.document().layers().size();
    QTreeWidget* tree = layers->tree();
    editor.ProcessXML(commands(QStringLiteral("Layers, on")));  // in front of the Explorer
    ASSERT_TRUE(testenv::waitUntil([&] { return tree->topLevelItemCount() == int(layerCount); }));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->data(0, Qt::UserRole).toInt() == added)
            tree->editItem(tree->topLevelItem(i), 2);
    auto* name = tree->findChild<QLineEdit*>();
    ASSERT_TRUE(name) << "the layer's name is edited in place";
    focus(name);
    const QString before = name->text();
    name->selectAll();
    type(QStringLiteral("W"));
    EXPECT_EQ(name->text(), QStringLiteral("W"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(name->text(), before) << "the edit box's own undo";
    EXPECT_EQ(editor.document().layers().size(), layerCount);
    EXPECT_EQ(editor.document().modelSpace().size(), 1u);
}

// With a host that has shortcuts of its own for undo and redo, Ctrl+Z at the command line is
// the host's: its action runs, not the line's undo of the letters typed.
TEST_F(Typing, AtTheCommandLineTheHostsUndoShortcutWins) {
    int undone = 0;
    QAction undo(&editor);
    undo.setShortcut(QKeySequence::Undo);
    QObject::connect(&undo, &QAction::triggered, [&] { ++undone; });
    editor.addAction(&undo);
    focus(commandLine());
    type(QStringLiteral("ab"));
    QTest::keyClick(commandLine(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(commandLine()->text(), QStringLiteral("ab"));
}
