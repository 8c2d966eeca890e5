// The main window as a CAD user drives it: real keys and clicks through xdotool on an X server
// of the test's own with a window manager, the caption as the window manager shows it.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>

#include "cadeditor/CadEditor.h"
#include "cadeditor/document/Document.h"
#include "cadeditor/envelope/CommandResult.h"
#include "cadeditor/panels/CommandLinePanel.h"
#include "cadeditor/tools/ToolManager.h"
#include "tests/common/EventWait.h"
#include "tests/common/TinyDrawing.h"
#include "tests/common/X11Environment.h"
#include "viewer/Action.h"
#include "viewer/CADEditor.h"
#include "viewer/frmMiruonCAD.h"

using testenv::pumpEvents;
using testenv::waitUntil;
using testenv::x11;

namespace {

// GoogleTest takes ownership of the environment. Registering it from a namespace-scope initialiser
// puts it in place before the tests run; the pointer exists only to trigger that and is not read.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new testenv::X11Environment({.windowManager = true}));

// Each test gets a fresh main window and an empty `reports`. The helpers send input to the X
// server rather than to Qt, so it reaches a widget only through the window manager's focus and the
// event loop.
class RealKeys : public ::testing::Test {
protected:
    // Typed keys go to the active X window, so typing must wait until the form is exposed and
    // active. A fatal failure here keeps the test body from running.
    void SetUp() override {
        form.show();
        ASSERT_TRUE(waitUntil([&] {
            return form.windowHandle() && form.windowHandle()->isExposed() &&
                   x11().activeWindow() == form.winId();
        }));
        pumpEvents(200);
        connect();
    }
    void connect() {
        // The reports are joined into one string, so tests look for a fragment in it instead of
        // counting entries.
        QObject::connect(form.editor(), &TCADEditor::OnProcess,
                         [this](QObject*, const QString& xml) { reports += xml; });
    }

    cad::CadEditor& control() { return *form.editor()->control(); }
    // The caption the window manager shows.
    QString caption() { return x11().windowName(quint32(form.winId())); }

    // xdotool works in screen coordinates, hence the mapping. The pause after the move lets the
    // window handle the pointer's arrival before the press, and the longer one lets the click take
    // effect.
    void clickOn(QWidget* widget, QPoint at) {
        const QPoint screen = widget->mapToGlobal(at);
        ASSERT_TRUE(x11().mouseMove(screen));
        pumpEvents(50);
        ASSERT_TRUE(x11().click(screen));
        pumpEvents(150);
    }
    // `widgetForAction` gives null for a toolbar without the action, so the search goes on to the
    // next one. An action on no toolbar directly under the form fails the test.
    void clickButton(TAction* action) {
        for (QToolBar* toolbar : form.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            if (QWidget* button = toolbar->widgetForAction(action)) {
                clickOn(button, button->rect().center());
                return;
            }
        FAIL() << "no button for " << action->objectName().toStdString();
    }
    // Types into whatever has the focus and sets none itself. The `--` ends xdotool's options, so
    // a text starting with a minus, such as -5,0, is still typed as text.
    void typeLine(const QString& text) {
        ASSERT_TRUE(x11().xdotool({QStringLiteral("type"), QStringLiteral("--delay"),
                                   QStringLiteral("30"), QStringLiteral("--"), text}));
        ASSERT_TRUE(x11().key(QStringLiteral("Return")));
        pumpEvents(150);
    }

    TfrmMiruonCAD form{{}, nullptr};
    QString reports;
};

}  // namespace

// With the Explorer focused, the distance tool takes the points typed there.
TEST_F(RealKeys, TheDistanceToolTakesPointsTypedWithTheExplorerFocused) {
    form.acExplorer->trigger();
    form.actCommandline->trigger();
    form.LoadFromFile(testenv::drawing(QStringLiteral("measured.dxf")));
    auto* explorer =
        form.findChild<QDockWidget*>(QStringLiteral("explorer"))->findChild<QTreeWidget*>();
    // The next line takes the rectangle of item 0, so the tree must be on screen and filled first.
    ASSERT_TRUE(waitUntil([&] { return explorer->isVisible() && explorer->topLevelItemCount(); }));
    clickOn(explorer, explorer->visualItemRect(explorer->topLevelItem(0)).center());
    ASSERT_TRUE(waitUntil([&] { return explorer->hasFocus(); })) << "the Explorer has the focus";
    // Taken after the click, which may itself change the current item. A tree searches its items
    // by typed characters, so a key that reached it could move this.
    const QTreeWidgetItem* before = explorer->currentItem();

    clickButton(form.actDistance);
    typeLine(QStringLiteral("0,0"));
    // From 0,0 to 3,4 the distance is √(9 + 16) = 5, the value expected in both the report and the
    // history.
    typeLine(QStringLiteral("3,4"));
    EXPECT_TRUE(waitUntil([&] { return control().tools().isIdle(); }));
    // The closing quote after the 5 makes the match exact: 50 or 5.0 would not pass.
    EXPECT_TRUE(reports.contains(QStringLiteral("<Measure Command=\"Distance\" Result=\"5\"")))
        << reports.toStdString();
    EXPECT_TRUE(control().commandLine().history().contains(QStringLiteral("거리 = 5")));
    EXPECT_EQ(explorer->currentItem(), before) << "the tree took no key";
}

// Ctrl+Z with the command line focused undoes the drawing, not the letters; the caption marks
// the change and its undoing, and names the drawing saved under another name.
TEST_F(RealKeys, UndoFromTheCommandLineAndTheCaptionFollowsEditsAndSaveAs) {
    form.actCommandline->trigger();
    const QString path = testenv::drawing(QStringLiteral("first name.dxf"));
    form.LoadFromFile(path);
    EXPECT_TRUE(waitUntil([&] { return caption() == QStringLiteral("미르캐드 - first name.dxf"); }))
        << caption().toStdString();
    // The later checks count relative to this, so they do not depend on what the test drawing
    // contains.
    const size_t lines = control().document().modelSpace().size();

    QLineEdit* commandLine = control().commandLine().lineEdit();
    clickOn(commandLine, commandLine->rect().center());
    ASSERT_TRUE(waitUntil([&] { return commandLine->hasFocus(); }));
    typeLine(QStringLiteral("line"));
    typeLine(QStringLiteral("20,0"));
    typeLine(QStringLiteral("20,15"));
    // Escape ends the command after its second point, leaving one new entity, from 20,0 to 20,15.
    ASSERT_TRUE(x11().key(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return control().document().modelSpace().size() == lines + 1; }));
    EXPECT_TRUE(waitUntil([&] {
        return caption() == QStringLiteral("미르캐드 - first name.dxf*");
    })) << caption().toStdString();

    // No Return follows, so the letters stay pending in the line edit. That gives Ctrl+Z two
    // possible targets: the edit's own text undo and the drawing's.
    ASSERT_TRUE(
        x11().xdotool({QStringLiteral("type"), QStringLiteral("--"), QStringLiteral("ab")}));
    ASSERT_TRUE(x11().key(QStringLiteral("ctrl+z")));
    EXPECT_TRUE(waitUntil([&] { return control().document().modelSpace().size() == lines; }))
        << "the line drawn is undone";
    // Undoing the only change brings the drawing back to its loaded state, so the asterisk goes
    // too.
    EXPECT_TRUE(waitUntil([&] { return caption() == QStringLiteral("미르캐드 - first name.dxf"); }))
        << caption().toStdString();
    EXPECT_EQ(commandLine->text(), QStringLiteral("ab")) << "the letters typed stay";
    ASSERT_TRUE(x11().key(QStringLiteral("ctrl+y")));
    EXPECT_TRUE(waitUntil([&] { return control().document().modelSpace().size() == lines + 1; }));

    // The redo above left the drawing changed again, so a caption without an asterisk shows both
    // the new name and the saved state. The space in the name must survive the command's parsing.
    control().runCommand(QStringLiteral("SaveAs ") + testenv::root() +
                         QStringLiteral("/drawings/second name.dxf"));
    EXPECT_TRUE(waitUntil([&] {
        return caption() == QStringLiteral("미르캐드 - second name.dxf");
    })) << caption().toStdString();
}
