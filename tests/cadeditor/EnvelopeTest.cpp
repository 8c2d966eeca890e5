// The control driven through its envelope as the viewer drives it: the fixed texts in order,
// failures named, and the reports the viewer reads.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QUndoStack>

#include "cadeditor/document/Document.h"
#include "cadeditor/envelope/CommandRegistry.h"
#include "cadeditor/panels/CommandLinePanel.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/tools/SnapSettings.h"
#include "cadeditor/tools/ToolManager.h"
#include "cadeditor/view/CadView.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/common/TestEnvironment.h"

using namespace harness;

namespace {

// Vertical lines at x = 0, 1 and 2, each from y = 0 to 10; the tests below rely on this count and
// spacing. Returns the path of the written file.
QString threeLines() {
    fixtures::Drawing d;
    for (int i = 0; i < 3; ++i)
        d.entities += fixtures::groups({{0, "LINE"},
                                        {8, "0"},
                                        {10, std::to_string(i)},
                                        {20, "0"},
                                        {11, std::to_string(i)},
                                        {21, "10"}});
    return fixtures::writeTemporary(QStringLiteral("three.dxf"), d.build());
}

}  // namespace

// Sends the start-up texts to one editor in order and checks three things: the state of the view,
// the hidden parts and panels, and the answers to the five snap questions.
TEST(cadEnvelope, TheViewersStartUpTextsInOrder) {
    cad::CadEditor editor;
    ReportLog log(editor);
    // With one snap on, the expected answers aren't all the same, so an answer that ignored the
    // real state or came in the wrong order would show.
    editor.ProcessXML(commands(QStringLiteral("Midpoint, on")));  // a snap the member left on
    // Drops the report of the set-up call, so that only the texts below are counted.
    log.clear();
    const QStringList texts = {
        commands(QStringLiteral("Blackbackground, on")),
        commands(
            QStringLiteral("HideSysButtons, HideLayoutPanel, HideMenuButtons, HideQuickAccess, "
                           "HideInterface, off, "
                           "Commandline, off, Explorer, off, Favorites, off, Properties, off ")),
        envelope(QStringLiteral("<signtoevent Event=\"OnSelectEntity\" Enabled=\"True\"/>")),
        envelope(QStringLiteral("<signtoevent Event=\"OnCreateEntities\" Enabled=\"True\"/>")),
        envelope(QStringLiteral("<signtoevent Event=\"OnDeleteEntities\" Enabled=\"True\"/>")),
        envelope(QStringLiteral("<command text=\"GetCommandStatus EndPoint\"/>")),
        envelope(QStringLiteral("<command text=\"GetCommandStatus Intersection\"/>")),
        envelope(QStringLiteral("<command text=\"GetCommandStatus MidPoint\"/>")),
        envelope(QStringLiteral("<command text=\"GetCommandStatus Nearest\"/>")),
        envelope(QStringLiteral("<command text=\"GetCommandStatus Normal\"/>")),
    };
    for (const QString& text : texts) {
        // Checked after each text, since the next call replaces the outcome.
        editor.ProcessXML(text);
        ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    }
    EXPECT_TRUE(editor.view().isBlackBackground());
    for (const char* part : {"SysButtons", "LayoutPanel", "MenuButtons", "QuickAccess"})
        EXPECT_TRUE(editor.isChromeHidden(QString::fromLatin1(part))) << part;
    // "HideInterface, off" takes back only its own switch; the four parts hidden before it in the
    // same list stay hidden.
    EXPECT_FALSE(editor.isChromeHidden(QStringLiteral("Interface")));
    for (const char* panel : {"Commandline", "Explorer", "Favorites", "Properties"})
        EXPECT_FALSE(editor.isPanelOn(QString::fromLatin1(panel))) << panel;

    // What the viewer counts: on/off command results, in order, are the five answers.
    QStringList onOff;
    // Only the values on and off count. The switch commands earlier in the sequence must not
    // report such a value themselves, or the list would have more than five entries and the
    // answers would shift.
    for (const Result& r : log.of(QStringLiteral("command")))
        if (r.value == QLatin1String("on") || r.value == QLatin1String("off"))
            onOff << r.value;
    // In the order asked: EndPoint, Intersection, MidPoint, Nearest, Normal. Only MidPoint was
    // switched on.
    EXPECT_EQ(onOff, (QStringList{"off", "off", "on", "off", "off"}));
}

// Sets each switch through a command list and reads it back with GetCommandStatus in a second
// envelope.
TEST(cadEnvelope, SwitchesAndToggles) {
    cad::CadEditor editor;
    // The cases run on one editor and build on each other: the first "Normal" turns the snap on
    // and the second turns it off again, so their order matters. "Intersection ON" reaches the
    // control as two command elements on separate lines, because commands() keeps only lower-case
    // switches on their command's line.
    struct Case {
        const char* list;
        const char* status;
        const char* expected;
    } cases[] = {
        {"Endpoint, on", "Endpoint", "on"},
        {"Endpoint, off", "Endpoint", "off"},
        {"Normal", "Normal", "on"},  // no value: toggles
        {"Normal", "Normal", "off"},
        {"Explorer, on", "Explorer", "on"},
        {"Layers, true", "Layers", "on"},
        {"Blackbackground, off", "Blackbackground", "off"},
        {"Intersection ON", "Intersection", "on"},  // capital letters: read as its switch
    };
    for (const Case& c : cases) {
        editor.ProcessXML(commands(QString::fromLatin1(c.list)));
        ASSERT_FALSE(editor.lastProcessFailed())
            << c.list << ": " << editor.lastError().toStdString();
        // Uses the report that ProcessXML returns, so no ReportLog is needed.
        const auto results = readReport(
            editor.ProcessXML(envelope(QStringLiteral("<command text=\"GetCommandStatus %1\"/>")
                                           .arg(QString::fromLatin1(c.status)))));
        // Guards the index below, and makes sure that one question gives exactly one result.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].value, QString::fromLatin1(c.expected)) << c.list;
    }
}

// Covers failures at different depths: text that isn't well-formed XML, a wrong root or version,
// unknown elements, commands and events, a file that doesn't exist and an unsupported save format.
TEST(cadEnvelope, FailuresNameWhatFailed) {
    cad::CadEditor editor;
    // The second member is a piece of text the error must contain, so that the message points at
    // the cause and doesn't just say that something failed.
    struct Case {
        QString xml;
        const char* mentioned;
    } cases[] = {
        {commands(QStringLiteral("Frobnicate")), "Frobnicate"},
        {envelope(QStringLiteral("<command text=\"GetCommandStatus Sparkle\"/>")), "Sparkle"},
        {QStringLiteral("<cadeditor version=\"2\"><command text=\"ZoomIn\"></cadeditor>"), "XML"},
        {QStringLiteral("<drawing version=\"2\"/>"), "drawing"},
        {QStringLiteral("<cadeditor version=\"3\"/>"), "3"},
        {envelope(QStringLiteral("<explode/>")), "explode"},
        {envelope(QStringLiteral("<signtoevent Event=\"OnTeaTime\" Enabled=\"True\"/>")),
         "OnTeaTime"},
        {envelope(QStringLiteral("<load file=\"/nowhere/plan.dxf\"/>")), "plan.dxf"},
        {envelope(QStringLiteral(
             "<save><ExportParams FileName=\"/tmp/x.svg\" Format=\".svg\"/></save>")),
         ".svg"},
    };
    for (const Case& c : cases) {
        const auto results = readReport(editor.ProcessXML(c.xml));
        EXPECT_TRUE(editor.lastProcessFailed()) << c.xml.toStdString();
        EXPECT_TRUE(editor.lastError().contains(QString::fromLatin1(c.mentioned)))
            << editor.lastError().toStdString();
        ASSERT_FALSE(results.empty()) << c.xml.toStdString();
        // The failure is the last result of the report. One is expected even when the envelope
        // could not be parsed.
        EXPECT_EQ(results.back().value, QStringLiteral("failed"));
    }
    // The failed state belongs to the last call only and must not stick to the editor.
    editor.ProcessXML(commands(QStringLiteral("ZoomIn")));
    EXPECT_FALSE(editor.lastProcessFailed()) << "a good call after failures";
}

TEST(cadEnvelope, AFailureEndsTheEnvelope) {
    cad::CadEditor editor;
    // The background starts out black, so it would turn off if the command after the unknown one
    // were still carried out. Staying black shows that processing stopped at Bogus.
    editor.ProcessXML(commands(QStringLiteral("Bogus, Blackbackground, off")));
    EXPECT_TRUE(editor.lastProcessFailed());
    EXPECT_TRUE(editor.view().isBlackBackground());
}

// Follows one edit through its reports: select all, delete, undo. Each step checks the count in
// the report, and after the deletion and the undo the document itself.
TEST(cadEnvelope, SelectionDeletionAndUndoAreReported) {
    cad::CadEditor editor;
    ReportLog log(editor);
    // Signs up for the events first, as the viewer does when it starts.
    for (const char* event : {"OnSelectEntity", "OnCreateEntities", "OnDeleteEntities"})
        editor.ProcessXML(envelope(QStringLiteral("<signtoevent Event=\"%1\" Enabled=\"True\"/>")
                                       .arg(QString::fromLatin1(event))));
    editor.ProcessXML(load(threeLines()));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    // Clears what signing up and loading reported, so the exact sizes below count only the steps
    // that follow.
    log.clear();
    editor.ProcessXML(commands(QStringLiteral("Selectall")));
    ASSERT_EQ(log.of(QStringLiteral("OnSelectEntity")).size(), 1u);
    EXPECT_EQ(log.of(QStringLiteral("OnSelectEntity"))[0].selectedCount, 3);
    editor.ProcessXML(commands(QStringLiteral("Delete")));
    ASSERT_EQ(log.of(QStringLiteral("OnDeleteEntities")).size(), 1u);
    EXPECT_EQ(log.of(QStringLiteral("OnDeleteEntities"))[0].count, 3);
    // Deleting also empties the selection, which is reported as a selection of 0. The report from
    // Selectall is still in the log, hence back() and not the first entry.
    EXPECT_EQ(log.of(QStringLiteral("OnSelectEntity")).back().selectedCount, 0);
    EXPECT_TRUE(editor.document().modelSpace().empty());
    editor.ProcessXML(commands(QStringLiteral("Undo")));
    // Undoing a deletion is reported as a creation, so the viewer learns that the three entities
    // are there again.
    ASSERT_EQ(log.of(QStringLiteral("OnCreateEntities")).size(), 1u);
    EXPECT_EQ(log.of(QStringLiteral("OnCreateEntities"))[0].count, 3);
    EXPECT_EQ(editor.document().modelSpace().size(), 3u);
    // The modified flag follows the undo position: back at the state in which the drawing was
    // opened, it counts as unchanged.
    EXPECT_FALSE(editor.document().modified()) << "undone back to the drawing as opened";
}

// A drawing is replaced only by one that could be read; after a failed load both the entities and
// the file name are still the old ones.
TEST(cadEnvelope, AFailedLoadKeepsTheOpenDrawing) {
    cad::CadEditor editor;
    editor.ProcessXML(load(threeLines()));
    // Group 10 needs a number but gets "abc". Counting code and value lines from 1, that is the
    // eighth line of the text.
    const QString broken = fixtures::writeTemporary(
        QStringLiteral("broken.dxf"), "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nabc\n");
    editor.ProcessXML(load(broken));
    EXPECT_TRUE(editor.lastProcessFailed());
    EXPECT_TRUE(editor.lastError().contains(QStringLiteral("broken.dxf")));
    EXPECT_TRUE(editor.lastError().contains(QStringLiteral("8번째 줄")))
        << editor.lastError().toStdString();
    EXPECT_EQ(editor.document().modelSpace().size(), 3u);
    EXPECT_TRUE(editor.fileName().endsWith(QStringLiteral("three.dxf")));
}

// Paths reach the control as they are, with a bare ampersand that strict XML would reject. Both
// that and the blanks have to survive until the file is opened.
TEST(cadEnvelope, PathsWithAmpersandsAndBlanksLoad) {
    cad::CadEditor editor;
    const QString path = QDir(testenv::root()).filePath(QStringLiteral("R&D plan 1.dxf"));
    // QFile::copy does not overwrite, so the target must not exist before this.
    QFile::copy(threeLines(), path);
    editor.ProcessXML(load(path));
    EXPECT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    EXPECT_EQ(editor.document().modelSpace().size(), 3u);
}

// Takes one changed drawing through a cancelled New, a SaveAs and a Close. The question and the
// file chooser are replaced by callbacks, so no dialog opens and waits.
TEST(cadEnvelope, SaveWritesDxfAndTheQuestionGuardsUnsavedChanges) {
    cad::CadEditor editor;
    editor.ProcessXML(load(threeLines()));
    // Deleting everything gives the drawing an unsaved change, without which New would have
    // nothing to ask about.
    editor.ProcessXML(commands(QStringLiteral("Selectall, Delete")));
    ASSERT_TRUE(editor.document().modified());
    int asked = 0;
    editor.setSaveQuestion([&](const QString&) {
        ++asked;
        return QMessageBox::Cancel;
    });
    editor.ProcessXML(commands(QStringLiteral("New")));
    // Asked exactly once, and Cancel must stop New before it touches the drawing.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(editor.document().modified()) << "cancelled: the drawing stays";
    const QString target = QDir(testenv::root()).filePath(QStringLiteral("saved.dxf"));
    // Gives a path only for saving. An empty string for opening stands for a cancelled dialog.
    editor.setFileChooser([&](bool save) { return save ? target : QString(); });
    editor.setSaveQuestion([&](const QString&) { return QMessageBox::Save; });
    editor.ProcessXML(commands(QStringLiteral("SaveAs")));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    // Saving clears the modified flag although the undo stack still holds the deletion.
    EXPECT_FALSE(editor.document().modified());
    EXPECT_TRUE(QFile::exists(target));
    editor.ProcessXML(commands(QStringLiteral("Close")));
    // The drawing was already empty before Close, so the cleared file name below is the check that
    // tells the two states apart.
    EXPECT_TRUE(editor.document().modelSpace().empty());
    EXPECT_TRUE(editor.fileName().isEmpty());
}

// Tests picking by point, by window and by crossing at fixed screen positions, then clearing the
// selection with Escape.
TEST(cadEnvelope, ClickWindowCrossingAndEscape) {
    cad::CadEditor editor;
    editor.resize(800, 600);
    editor.ProcessXML(commands(QStringLiteral(
        "HideInterface, Explorer, off, Properties, off, Favorites, off, Commandline, off")));
    editor.show();
    editor.ProcessXML(load(threeLines()));
    cad::CadView& view = editor.view();
    // Viewport, scale and centre are set by hand after loading, so the positions don't depend on
    // how the view showed the drawing when it was opened. The centre (1, 5) is the middle of the
    // second line.
    view.viewTransform().setViewport(view.size());
    view.viewTransform().setScale(10);
    view.viewTransform().setCenter({1, 5});
    // Turns drawing coordinates into whole pixels with the view's own transform, so the checks hit
    // the places the view itself uses.
    auto screen = [&](double x, double y) {
        return view.viewTransform().toScreen({x, y}).toPoint();
    };
    EXPECT_NE(view.entityAt(screen(1, 5)), 0u);
    // x = 1.5 is halfway between two lines. An id of 0 means that nothing was hit.
    EXPECT_EQ(view.entityAt(screen(1.5, 5)), 0u);
    // A window around the first two lines whole, a crossing through all three.
    EXPECT_EQ(view.entitiesInRect(QRect(screen(-0.5, 11), screen(1.5, -1)), false).size(), 2u);
    // The band from y = 4 to 6 cuts all three lines but holds none of them whole. As a window
    // (false) it finds nothing, as a crossing (true) it finds all three. The corner with the
    // larger y comes first because drawing y runs upwards while QRect wants its top left corner
    // first.
    EXPECT_EQ(view.entitiesInRect(QRect(screen(-0.5, 6), screen(2.5, 4)), false).size(), 0u);
    EXPECT_EQ(view.entitiesInRect(QRect(screen(-0.5, 6), screen(2.5, 4)), true).size(), 3u);
    editor.selection().set({1, 2});
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the view, so the test doesn't depend on which widget has the keyboard
    // focus.
    QCoreApplication::sendEvent(&view, &escape);
    EXPECT_EQ(editor.selection().count(), 0u);
}

// Words typed at the prompt act like those in an envelope. Here the switch follows its command
// after a blank, in one line.
TEST(cadEnvelope, TheCommandLineTakesTheSameWords) {
    cad::CadEditor editor;
    QLineEdit* prompt = editor.commandLine().lineEdit();
    prompt->setText(QStringLiteral("Endpoint on"));
    // Emits the signal that pressing Enter would give, without a real key event.
    QMetaObject::invokeMethod(prompt, "returnPressed");
    EXPECT_TRUE(editor.snaps().endpoint);
    prompt->setText(QStringLiteral("Whirl"));
    QMetaObject::invokeMethod(prompt, "returnPressed");
    // An unknown word is answered in the history: the word itself and the Korean for "unknown
    // command".
    EXPECT_TRUE(editor.commandLine().history().contains(QStringLiteral("Whirl")));
    EXPECT_TRUE(editor.commandLine().history().contains(QStringLiteral("알 수 없는 명령")));
}

// Runs the viewer's words one after another on a single editor. New and Close come early in the
// list, so later words such as Delete, Undo or Explode meet an empty drawing and still must not
// fail.
TEST(cadEnvelope, EveryWordTheViewerSendsIsCarriedOut) {
    cad::CadEditor editor;
    // The three callbacks answer at once, so no dialog can hold up the test. An empty string
    // stands for a cancelled choice, which Open, SaveAs and Image must not treat as a failure.
    editor.setFileChooser([](bool) { return QString(); });
    editor.setSaveQuestion([](const QString&) { return QMessageBox::Discard; });
    editor.setPictureChooser([] { return QString(); });
    editor.ProcessXML(load(threeLines()));
    // The main window's actions and menu items, and the texts it sends when it is created.
    const QStringList words = {"New",
                               "Open",
                               "Close",
                               "Save",
                               "SaveAs",
                               "MultipagePrinting",
                               "PrintPreview",
                               "Print",
                               "Undo",
                               "Redo",
                               "Cut",
                               "Copy",
                               "Paste",
                               "Delete",
                               "Selectall",
                               "Explorer",
                               "Commandline",
                               "ZoomIn",
                               "ZoomOut",
                               "Line",
                               "Polyline",
                               "Arc",
                               "Rectangle",
                               "Circle",
                               "Ellipse",
                               "Point",
                               "Hatch",
                               "Pen",
                               "Image",
                               "Table",
                               "MultilineText",
                               "MatchProperties",
                               "Layers",
                               "Intersection",
                               "Spline",
                               "CopyObject",
                               "Mirror",
                               "Move",
                               "Rotate",
                               "Scale",
                               "Extend",
                               "Explode",
                               "Trim",
                               "Break",
                               "Fillet",
                               "Dimension",
                               "Endpoint",
                               "Midpoint",
                               "Nearest",
                               "Normal",
                               "Distance",
                               "Area",
                               "PolylineLength",
                               "Blackbackground",
                               "HideSysButtons",
                               "HideLayoutPanel",
                               "HideMenuButtons",
                               "HideQuickAccess",
                               "HideInterface",
                               "Favorites",
                               "Properties",
                               "GetCommandStatus"};
    // Printing opens the system's print dialogs, which wait for the member.
    const QStringList dialogs = {"MultipagePrinting", "PrintPreview", "Print"};
    for (const QString& word : words) {
        // Checked before the print words are skipped, so those are at least known to be
        // registered.
        EXPECT_TRUE(editor.commands().contains(word)) << word.toStdString();
        if (dialogs.contains(word))
            continue;
        // GetCommandStatus needs the name of a command to ask about; the other words are sent
        // alone.
        const QString text = word == QLatin1String("GetCommandStatus")
                                 ? QStringLiteral("GetCommandStatus Endpoint")
                                 : word;
        editor.ProcessXML(envelope(QStringLiteral("<command text=\"%1\"/>").arg(text)));
        EXPECT_FALSE(editor.lastProcessFailed())
            << word.toStdString() << ": " << editor.lastError().toStdString();
        editor.tools().cancel();  // a tool that started waits for the member: ended here
    }
}
