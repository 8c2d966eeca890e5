// The main window's actions, menus and toolbars with the real control, whose command words are
// replaced by a recorder where the test needs to see what was sent.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "cadeditor/CadEditor.h"
#include "cadeditor/envelope/CommandRegistry.h"
#include "cadeditor/tools/SnapSettings.h"
#include "cadeditor/tools/ToolManager.h"
#include "cadeditor/view/CadView.h"
#include "tests/common/EventWait.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/TinyDrawing.h"
#include "viewer/Action.h"
#include "viewer/CADEditor.h"
#include "viewer/ToolbarTheme.h"
#include "viewer/ViewerSettings.h"
#include "viewer/frmMiruonCAD.h"

namespace {

cad::CadEditor& control(const TfrmMiruonCAD& form) {
    return *form.editor()->control();
}

// Every command word the control knows answers by noting what it was sent as
// "Word[ argument...][,on|,off]", the word as sent.
class SentCommands {
public:
    explicit SentCommands(TfrmMiruonCAD& form) {
        cad::CommandRegistry& registry = control(form).commands();
        for (const QString& word : registry.words())
            registry.add(word, [this](const cad::CommandCall& call) {
                QString text = (QStringList{call.word} + call.arguments).join(u' ');
                if (call.state)
                    text += *call.state ? QStringLiteral(",on") : QStringLiteral(",off");
                m_sent.append(text);
                return cad::CommandResult::success();
            });
    }
    QStringList take() { return std::exchange(m_sent, {}); }

private:
    QStringList m_sent;
};

// The control's report of a selection, as it sends it.
void reportSelection(TfrmMiruonCAD& form, const QString& count) {
    emit form.editor()->OnProcess(
        form.editor(), QStringLiteral("<cadeditor version=\"2\"><Results><Result "
                                      "Instruction=\"OnSelectEntity\"><Selection "
                                      "SelectedCount=\"%1\"/></Result></Results></cadeditor>")
                           .arg(count));
}

// The application goes idle, which is when the actions are updated.
void idle() {
    testenv::pumpEvents(30);
}

TAction* actionNamed(const TfrmMiruonCAD& form, const QString& name) {
    return form.findChild<TAction*>(name, Qt::FindDirectChildrenOnly);
}

using testenv::drawing;

// Answers the next message box with `button` and notes its title and text.
class MessageBoxAnswer {
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton button = QMessageBox::Ok) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_shown.append(box->windowTitle() + u'|' + box->text());
                // Clicked, as the member would: the box then says which button it was.
                if (QAbstractButton* answer = box->button(button))
                    answer->click();
                else
                    box->done(button);
            }
        });
        m_timer.start(20);
    }
    QStringList shown() const { return m_shown; }

private:
    QTimer m_timer;
    QStringList m_shown;
};

}  // namespace

// The print dialog's choices, kept by the control through QSettings(), land in the viewer's file.
TEST(MainWindow, TheControlsSettingsGoIntoTheViewersFile) {
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("mrcad"));
    ViewerSettings::shareWithTheControl();
    EXPECT_EQ(QSettings().fileName(), ViewerSettings::filePath());
    QCoreApplication::setApplicationName(name);
}

TEST(MainWindow, IsTheDesignedWindowWithTheControlBelowTheToolbars) {
    TfrmMiruonCAD form({}, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("미르캐드[*]"));
    EXPECT_FALSE(form.isWindowModified());
    EXPECT_EQ(form.minimumSize(), QSize(1000, 750));
    EXPECT_EQ(form.size(), QSize(1000, 750)) << "starts at its minimum";
    EXPECT_EQ(form.geometry().center(), form.screen()->availableGeometry().center());
    EXPECT_EQ(form.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
    EXPECT_EQ(form.centralWidget(), form.editor());

    form.resize(999, 800);
    EXPECT_EQ(form.size(), QSize(1000, 800));
    form.resize(1200, 740);
    EXPECT_EQ(form.size(), QSize(1200, 750));

    form.show();
    ASSERT_TRUE(testenv::waitUntil([&] { return form.editor()->isVisible(); }));
    for (const QToolBar* toolbar : form.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        EXPECT_LE(toolbar->geometry().bottom(), form.editor()->geometry().top());
    EXPECT_EQ(form.editor()->width(), form.width()) << "the side docks are empty";
}

TEST(MainWindow, CreationSetsTheControlUpAsTheStartTextsSay) {
    TfrmMiruonCAD form({}, nullptr);
    const cad::CadEditor& c = control(form);
    for (const char* part : {"SysButtons", "LayoutPanel", "MenuButtons", "QuickAccess"})
        EXPECT_TRUE(c.isChromeHidden(QLatin1String(part))) << part;
    EXPECT_FALSE(c.isChromeHidden(QStringLiteral("Interface")));
    for (const char* panel : {"Commandline", "Explorer", "Favorites", "Properties"})
        EXPECT_FALSE(c.isPanelOn(QLatin1String(panel))) << panel;
    EXPECT_FALSE(form.acExplorer->isChecked());
    EXPECT_FALSE(form.actCommandline->isChecked());

    EXPECT_TRUE(form.editor()->control()->view().isBlackBackground());

    // Subscribed to the three events: a real selection enables the selection-dependent
    // actions, and a deletion is reported.
    QStringList reports;
    QObject::connect(form.editor(), &TCADEditor::OnProcess,
                     [&](QObject*, const QString& xml) { reports.append(xml); });
    form.LoadFromFile(drawing(QStringLiteral("one line.dxf")));
    idle();
    ASSERT_FALSE(form.actDelete->isEnabled());
    control(form).runCommand(QStringLiteral("Selectall"));
    idle();
    EXPECT_TRUE(form.actDelete->isEnabled());
    form.actDelete->trigger();
    idle();
    EXPECT_FALSE(form.actDelete->isEnabled()) << "the deleted entity is no longer selected";
    EXPECT_TRUE(
        reports.join(QString()).contains(QLatin1String("Instruction=\"OnDeleteEntities\"")));
}

TEST(MainWindow, EveryActionHasItsCaptionShortcutCategoryAndCommand) {
    struct Row {
        const char* name;
        const char* category;
        const char* caption;
        const char* shortcut;
        const char* sends;  // for a toggle, what its first choice sends
    };
    const Row table[] = {
        {"actNew", "File", "새로 만들기(&N)...", "Ctrl+N", "New"},
        {"actOpen", "File", "열기(&O)...", "Ctrl+O", "Open"},
        {"actClose", "File", "닫기(&C)", "", "Close"},
        {"actSave", "File", "저장(&S)", "Ctrl+S", "Save"},
        {"actSaveAs", "File", "다른 이름으로 저장(&A)...", "Ctrl+Shift+S", "SaveAs"},
        {"actPrintSetup", "File", "인쇄 설정(&U)...", "", "MultipagePrinting"},
        {"actPrintPreview", "File", "인쇄 미리보기(&V)...", "", "PrintPreview"},
        {"actPrint", "File", "인쇄(&P)...", "Ctrl+P", "Print"},
        {"actExit", "File", "종료(&X)", "Ctrl+Q", nullptr},
        {"actUndo", "Edit", "명령취소(&U)", "Ctrl+Z", "Undo"},
        {"actRedo", "Edit", "명령복구(&R)", "Ctrl+Y", "Redo"},
        {"actCut", "Edit", "잘라내기(T)", "Ctrl+X", "Cut"},
        {"actCopy", "Edit", "복사(&C)", "Ctrl+C", "Copy"},
        {"actPaste", "Edit", "붙여넣기(&P)", "Ctrl+V", "Paste"},
        {"actDelete", "Edit", "지우기(&A)", "Del", "Delete"},
        {"actSelectAll", "Edit", "전체 선택(&L)", "Ctrl+A", "Selectall"},
        {"acExplorer", "View", "탐색창", "", "Explorer,on"},
        {"actCommandline", "View", "명령창", "", "Commandline,on"},
        {"actProperties", "View", "특성창", "", "Properties,on"},
        {"actZoomIn", "View", "확대", "", "ZoomIn"},
        {"actZoomOut", "View", "축소", "", "ZoomOut"},
        {"actZoomExtents", "View", "전체 보기(&E)", "", "ZoomExtents"},
        {"actZoomWindow", "View", "창 확대(&W)", "", "ZoomWindow"},
        {"actZoomPrevious", "View", "이전 화면(&P)", "", "ZoomPrevious"},
        {"actPan", "View", "화면 이동(&N)", "", "Pan"},
        {"actRegen", "View", "재생성(&G)", "", "Regen"},
        {"actLine", "Draw", "선(&L)", "", "Line"},
        {"actPolyline", "Draw", "폴리선(&P)", "", "Polyline"},
        {"actArc", "Draw", "호(&A)", "", "Arc"},
        {"actRectangle", "Draw", "직사각형(&G)", "", "Rectangle"},
        {"actCircle", "Draw", "원(&C)", "", "Circle"},
        {"actEllipse", "Draw", "타원(&E)", "", "Ellipse"},
        {"actPoint", "Draw", "점(&O)", "", "Point"},
        {"actHatch", "Draw", "해치(&H)", "", "Hatch"},
        {"actPen", "Draw", "자유선(&F)", "", "Pen"},
        {"actImage", "Draw", "그림", "", "Image"},
        {"actTable", "Draw", "표", "", "Table"},
        {"actMultilineText", "Draw", "문자(&M)...", "", "MultilineText"},
        {"actMatchProperties", "Draw", "특성일치", "", "MatchProperties"},
        {"actLayers", "Draw", "레이어", "", "Layers"},
        {"actIntersection", "Draw", "교차점", "", "Intersection,on"},
        {"actCopyObject", "Instruments", "복사", "", "CopyObject"},
        {"actMirror", "Instruments", "대칭", "", "Mirror"},
        {"actMove", "Instruments", "이동", "", "Move"},
        {"actRotate", "Instruments", "회전", "", "Rotate"},
        {"actScale", "Instruments", "축척", "", "Scale"},
        {"actExtend", "Instruments", "연장", "", "Extend"},
        {"actExplode", "Instruments", "분해", "", "Explode"},
        {"actTrim", "Instruments", "선자르기", "", "Trim"},
        {"actBreak", "Instruments", "끊기", "", "Break"},
        {"actFillet", "Instruments", "모깎기", "", "Fillet"},
        {"actDimension", "Instruments", "치수", "", "Dimension"},
        {"actEndpoint", "Instruments", "끝점", "", "Endpoint,on"},
        {"actMidpoint", "Instruments", "중간점", "", "Midpoint,on"},
        {"actNearest", "Instruments", "근처점", "", "Nearest,on"},
        {"actNormal", "Instruments", "수직", "", "Normal,on"},
        {"actDistance", "Measure", "거리", "", "Distance"},
        {"actArea", "Measure", "면적", "", "Area"},
        {"actPolylineLength", "Measure", "꺽은선 길이", "", "PolylineLength"},
        {"actHelp", "Help", "미르캐드 도움말", "F1", nullptr},
        {"actHomePage", "Help", "미르온 홈페이지", "", nullptr},
        {"actAbout", "Help", "미르캐드 정보(&A)...", "", nullptr},
    };
    TfrmMiruonCAD form({}, nullptr);
    SentCommands sent(form);
    reportSelection(form, QStringLiteral("1"));
    idle();

    EXPECT_EQ(form.findChildren<TAction*>().size(), std::size(table)) << "no other actions";
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        TAction* action = actionNamed(form, QLatin1String(row.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->Category(), QLatin1String(row.category));
        EXPECT_EQ(action->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText),
                  QLatin1String(row.shortcut));
        if (!row.sends)
            continue;
        action->trigger();
        EXPECT_EQ(sent.take(), QStringList{QString::fromUtf8(row.sends)});
    }
}

TEST(MainWindow, TheSelectionDependentActionsFollowTheReportedCountWhenIdle) {
    TfrmMiruonCAD form({}, nullptr);
    const QList<TAction*> selection = {
        form.actCut,  form.actCopy,   form.actDelete, form.actCopyObject, form.actMirror,
        form.actMove, form.actRotate, form.actScale,  form.actExtend,     form.actExplode};
    const auto enabled = [&] {
        QString states;
        for (const TAction* action : selection)
            states += action->isEnabled() ? u'1' : u'0';
        return states;
    };
    idle();
    EXPECT_EQ(enabled(), QStringLiteral("0000000000")) << "nothing selected";

    const struct {
        const char* count;
        const char* states;
    } reports[] = {{"3", "1111111111"},
                   {"abc", "0000000000"},
                   {"12", "1111111111"},
                   {"", "0000000000"},
                   {"-2", "0000000000"}};
    for (const auto& report : reports) {
        reportSelection(form, QLatin1String(report.count));
        idle();
        EXPECT_EQ(enabled(), QLatin1String(report.states)) << report.count;
    }
    for (TAction* always : form.findChildren<TAction*>()) {
        if (!selection.contains(always)) {
            EXPECT_TRUE(always->isEnabled()) << always->objectName().toStdString();
        }
    }
}

TEST(MainWindow, ToggleActionsFlipTheirMarkAndSendTheirState) {
    TfrmMiruonCAD form({}, nullptr);
    SentCommands sent(form);
    form.actMidpoint->trigger();
    EXPECT_TRUE(form.actMidpoint->isChecked());
    form.actMidpoint->trigger();
    EXPECT_FALSE(form.actMidpoint->isChecked());
    EXPECT_EQ(sent.take(),
              QStringList({QStringLiteral("Midpoint,on"), QStringLiteral("Midpoint,off")}));
}

TEST(MainWindow, TogglesSwitchTheControlsSnapsAndPanels) {
    TfrmMiruonCAD form({}, nullptr);
    cad::CadEditor& c = control(form);
    form.actEndpoint->trigger();
    form.actNormal->trigger();
    form.actNormal->trigger();
    form.actIntersection->trigger();
    EXPECT_TRUE(c.snaps().endpoint);
    EXPECT_FALSE(c.snaps().normal);
    EXPECT_TRUE(c.snaps().intersection);
    form.acExplorer->trigger();
    form.actCommandline->trigger();
    EXPECT_TRUE(c.isPanelOn(QStringLiteral("Explorer")));
    EXPECT_TRUE(c.isPanelOn(QStringLiteral("Commandline")));
    form.acExplorer->trigger();
    EXPECT_FALSE(c.isPanelOn(QStringLiteral("Explorer")));
}

TEST(MainWindow, TheMenuBarHoldsTheActionsInTheirMenus) {
    TfrmMiruonCAD form({}, nullptr);
    const std::vector<std::pair<QString, QStringList>> menus = {
        {QStringLiteral("파일(&F)"),
         {"actNew", "actOpen", "최근 파일(&R)", "actClose", "-", "actSave", "actSaveAs", "-",
          "actPrintSetup", "actPrintPreview", "actPrint", "-", "actExit"}},
        {QStringLiteral("편집(&E)"),
         {"actUndo", "actRedo", "-", "actCut", "actCopy", "actPaste", "-", "actDelete",
          "actSelectAll"}},
        {QStringLiteral("보기(&V)"),
         {"acExplorer", "actCommandline", "actLayers", "actProperties", "-", "actZoomIn",
          "actZoomOut", "actZoomExtents", "actZoomWindow", "actZoomPrevious", "actPan", "-",
          "actRegen"}},
        {QStringLiteral("그리기(&D)"),
         {"actLine", "actPolyline", "actRectangle", "-", "actCircle", "actEllipse", "actArc",
          "스플라인(&S)", "-", "actPoint", "actHatch", "-", "actPen", "actImage", "actTable",
          "actMultilineText"}},
        {QStringLiteral("측정(&M)"), {"actDistance", "actArea", "actPolylineLength"}},
        {QStringLiteral("도움말(&H)"), {"actHelp", "actHomePage", "-", "actAbout"}},
    };
    const QList<QAction*> bar = form.menuBar()->actions();
    ASSERT_EQ(bar.size(), qsizetype(menus.size()));
    QAction* spline = nullptr;
    for (size_t i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(bar[qsizetype(i)]->text(), menus[i].first);
        QStringList items;
        for (QAction* item : bar[qsizetype(i)]->menu()->actions()) {
            if (item->isSeparator())
                items.append(QStringLiteral("-"));
            else if (qobject_cast<TAction*>(item))
                items.append(item->objectName());
            else if (item->menu())
                items.append(item->text());
            else
                items.append((spline = item)->text());
        }
        EXPECT_EQ(items, menus[i].second) << menus[i].first.toStdString();
    }

    ASSERT_NE(spline, nullptr);
    EXPECT_FALSE(spline->icon().isNull());
    SentCommands sent(form);
    spline->trigger();
    EXPECT_EQ(sent.take(), QStringList{QStringLiteral("Spline")});
}

// The three toolbars of the design in one row, the view toolbar in a row below them.
TEST(MainWindow, ToolbarsAtTheTopThatCannotFloatOrCloseEachButtonItsOwnTooltip) {
    TfrmMiruonCAD form({}, nullptr);
    form.show();
    ASSERT_TRUE(testenv::waitUntil([&] { return form.editor()->isVisible(); }));
    const std::vector<std::pair<QString, QStringList>> toolbars = {
        {QStringLiteral("tbStandard"),
         {"actNew", "actOpen", "actSave", "-", "actPrint", "actPrintPreview", "-", "actCut",
          "actCopy", "actPaste", "-", "actUndo", "actRedo"}},
        {QStringLiteral("tbDraw"),
         {"actLayers", "actMatchProperties", "actLine", "actPolyline", "actArc", "actRectangle",
          "actCircle", "actHatch", "actMultilineText"}},
        {QStringLiteral("tbInstruments"),
         {"actZoomIn",   "actZoomOut", "actDelete", "actCopyObject", "-",
          "actMirror",   "actMove",    "actRotate", "actScale",      "actTrim",
          "actExtend",   "actBreak",   "actFillet", "actExplode",    "actDimension",
          "actDistance", "actArea",    "-",         "actEndpoint",   "actIntersection",
          "actMidpoint", "actNearest", "actNormal"}},
        {QStringLiteral("tbView"),
         {"acExplorer", "actCommandline", "actProperties", "-", "actZoomExtents", "actZoomWindow",
          "actZoomPrevious", "actPan", "-", "actRegen"}},
    };
    const QList<QToolBar*> found = form.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(found.size(), qsizetype(toolbars.size()));
    QStringList tooltips;
    int right = -1;
    for (size_t i = 0; i < toolbars.size(); ++i) {
        const QToolBar* toolbar = found[qsizetype(i)];
        SCOPED_TRACE(toolbars[i].first.toStdString());
        EXPECT_EQ(toolbar->objectName(), toolbars[i].first);
        EXPECT_EQ(form.toolBarArea(toolbar), Qt::TopToolBarArea);
        if (i < 3) {
            EXPECT_EQ(toolbar->y(), found[0]->y()) << "one row";
            EXPECT_GT(toolbar->x(), right) << "left to right";
            right = toolbar->geometry().right();
            EXPECT_LE(right, form.width()) << "all of it in the narrowest window";
        } else {
            EXPECT_GT(toolbar->y(), found[0]->geometry().bottom()) << "the row below";
            EXPECT_EQ(toolbar->x(), 0);
        }
        EXPECT_FALSE(toolbar->isFloatable());
        EXPECT_FALSE(toolbar->isAreaAllowed(Qt::BottomToolBarArea));
        EXPECT_FALSE(toolbar->toggleViewAction()->isEnabled());
        QStringList items;
        for (QAction* item : toolbar->actions()) {
            items.append(item->isSeparator() ? QStringLiteral("-") : item->objectName());
            if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(item))) {
                EXPECT_FALSE(button->toolTip().isEmpty()) << item->objectName().toStdString();
                EXPECT_FALSE(tooltips.contains(button->toolTip()))
                    << "two buttons say " << button->toolTip().toStdString();
                tooltips.append(button->toolTip());
            }
        }
        EXPECT_EQ(items, toolbars[i].second);
    }
    EXPECT_EQ(found[0]->x(), 0);
    EXPECT_EQ(form.createPopupMenu(), nullptr) << "no menu that would hide a toolbar";

    EXPECT_EQ(form.actSave->toolTip(), QStringLiteral("저장 (Ctrl+S)"));
    EXPECT_EQ(form.actCut->toolTip(), QStringLiteral("잘라내기 (Ctrl+X)"));
    EXPECT_EQ(form.actNew->toolTip(), QStringLiteral("새로 만들기 (Ctrl+N)"));
    EXPECT_EQ(form.actCopyObject->toolTip(), QStringLiteral("객체 복사"));
    for (const TAction* action : form.findChildren<TAction*>()) {
        const QList<QSize> sizes = action->icon().availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(24, 24)))
            << action->objectName().toStdString();
    }
}

TEST(MainWindow, AFailingCommandShowsTheErrorBoxAndTheWindowStays) {
    TfrmMiruonCAD form({}, nullptr);
    form.show();
    control(form).commands().add(QStringLiteral("Trim"), [](const cad::CommandCall&) {
        return cad::CommandResult::failure(QStringLiteral("선자르기: 자를 경계가 없습니다"));
    });
    MessageBoxAnswer answer;
    form.actTrim->trigger();
    ASSERT_EQ(answer.shown().size(), 1);
    EXPECT_EQ(answer.shown().first(), QCoreApplication::applicationName() +
                                          QStringLiteral("|선자르기: 자를 경계가 없습니다"));
    EXPECT_TRUE(form.isVisible());
    form.actTrim->trigger();
    EXPECT_EQ(answer.shown().size(), 2) << "each failure its own box";
}

TEST(MainWindow, ExitClosesTheWindowUnlessTheMemberKeepsUnsavedChanges) {
    TfrmMiruonCAD form({}, nullptr);
    form.show();
    form.LoadFromFile(drawing(QStringLiteral("exit.dxf")));
    control(form).runCommand(QStringLiteral("Selectall"));
    control(form).runCommand(QStringLiteral("Delete"));
    QStringList asked;
    QMessageBox::StandardButton reply = QMessageBox::Cancel;
    control(form).setSaveQuestion([&](const QString& text) {
        asked.append(text);
        return reply;
    });

    form.actExit->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("'exit.dxf'의 바뀐 내용을 저장하시겠습니까?")});
    EXPECT_TRUE(form.isVisible()) << "cancelled";

    reply = QMessageBox::Discard;
    form.actExit->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(asked.size(), 2);

    form.show();
    form.actExit->trigger();
    EXPECT_FALSE(form.isVisible()) << "nothing to ask about";
    EXPECT_EQ(asked.size(), 2);
}

TEST(MainWindow, TheControlCarriesOutEveryActionsCommand) {
    TfrmMiruonCAD form({}, nullptr);
    QStringList errors;
    QStringList dialogs;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal);
            box && box->icon() == QMessageBox::Critical)
            errors.append(box->text());
        dialogs.append(QString::fromLatin1(modal->metaObject()->className()));
        modal->close();
    });
    closer.start(20);
    const QString path = drawing(QStringLiteral("every command.dxf"));
    QList<QAction*> commands = {form.mnuSpline};
    for (TAction* action : form.findChildren<TAction*>()) {
        if (action->row().kind == ActionKind::Command)
            commands.append(action);
    }
    for (QAction* action : commands) {
        SCOPED_TRACE(action->objectName().toStdString());
        form.LoadFromFile(path);
        control(form).runCommand(QStringLiteral("Selectall"));
        idle();
        action->trigger();
        idle();
        control(form).tools().cancel();
    }
    EXPECT_EQ(errors, QStringList());
    RecordProperty("dialogs", dialogs.join(u' ').toStdString());
}

TEST(MainWindow, TheCaptionNamesTheDrawingAndMarksUnsavedChanges) {
    TfrmMiruonCAD form({}, nullptr);
    const auto shown = [&] {
        // What the window manager is given: the placeholder as Qt fills it in.
        QString caption = form.windowTitle();
        return caption.replace(QLatin1String("[*]"),
                               form.isWindowModified() ? QStringLiteral("*") : QString());
    };
    EXPECT_EQ(shown(), QStringLiteral("미르캐드"));
    form.LoadFromFile(drawing(QStringLiteral("평면도 A.dxf")));
    EXPECT_EQ(shown(), QStringLiteral("미르캐드 - 평면도 A.dxf"));
    control(form).runCommand(QStringLiteral("Selectall"));
    control(form).runCommand(QStringLiteral("Delete"));
    EXPECT_EQ(shown(), QStringLiteral("미르캐드 - 평면도 A.dxf*"));
    form.actUndo->trigger();
    EXPECT_EQ(shown(), QStringLiteral("미르캐드 - 평면도 A.dxf")) << "back as it was saved";
    form.actRedo->trigger();
    EXPECT_EQ(shown(), QStringLiteral("미르캐드 - 평면도 A.dxf*"));
    control(form).runCommand(QStringLiteral("SaveAs ") + testenv::root() +
                             QStringLiteral("/drawings/평면도 B.dxf"));
    EXPECT_EQ(shown(), QStringLiteral("미르캐드 - 평면도 B.dxf"));
    control(form).setSaveQuestion([](const QString&) { return QMessageBox::Discard; });
    form.actNew->trigger();
    EXPECT_EQ(shown(), QStringLiteral("미르캐드"));
}

// However a panel was switched (its menu item, its toolbar button, its own close button, a
// command), its check mark shows it, so the next choice always does what it says.
TEST(MainWindow, PanelTogglesAlwaysAgreeWithThePanels) {
    TfrmMiruonCAD form({}, nullptr);
    form.show();
    ASSERT_TRUE(testenv::waitUntil([&] { return form.editor()->isVisible(); }));
    form.acExplorer->trigger();
    auto* explorer = form.findChild<QDockWidget*>(QStringLiteral("explorer"));
    ASSERT_TRUE(explorer && explorer->isVisible());
    explorer->close();  // its own ×
    EXPECT_FALSE(form.acExplorer->isChecked());
    form.acExplorer->trigger();
    EXPECT_TRUE(form.acExplorer->isChecked());
    EXPECT_TRUE(explorer->isVisible()) << "the next choice shows it";

    form.actLayers->trigger();  // the draw toolbar's button
    EXPECT_TRUE(form.actLayers->isChecked());
    EXPECT_TRUE(control(form).isPanelOn(QStringLiteral("Layers")));
    form.DoCommand(QStringLiteral("Layers, off, Properties, on, Commandline, on"));
    EXPECT_FALSE(form.actLayers->isChecked());
    EXPECT_TRUE(form.actProperties->isChecked());
    EXPECT_TRUE(form.actCommandline->isChecked());
}

TEST(MainWindow, RecentFilesListTheLastTenNewestFirstAndOfferToForgetAMissingOne) {
    QStringList opened;
    {
        TfrmMiruonCAD form({}, nullptr);
        for (int i = 1; i <= 12; ++i) {
            opened.prepend(drawing(QStringLiteral("plan %1 & co.dxf").arg(i)));
            form.LoadFromFile(opened.first());
        }
        form.LoadFromFile(opened[3]);  // again: it comes first, once
    }
    TfrmMiruonCAD form({}, nullptr);
    const auto items = [&] {
        QStringList texts;
        for (const QAction* item : form.mnuRecentFiles->actions())
            texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return texts;
    };
    const QStringList expected = {QStringLiteral("&1 plan 9 && co.dxf"),
                                  QStringLiteral("&2 plan 12 && co.dxf"),
                                  QStringLiteral("&3 plan 11 && co.dxf"),
                                  QStringLiteral("&4 plan 10 && co.dxf"),
                                  QStringLiteral("&5 plan 8 && co.dxf"),
                                  QStringLiteral("&6 plan 7 && co.dxf"),
                                  QStringLiteral("&7 plan 6 && co.dxf"),
                                  QStringLiteral("&8 plan 5 && co.dxf"),
                                  QStringLiteral("&9 plan 4 && co.dxf"),
                                  QStringLiteral("1&0 plan 3 && co.dxf"),
                                  QStringLiteral("-"),
                                  QStringLiteral("목록 지우기(&C)")};
    EXPECT_EQ(items(), expected);

    form.mnuRecentFiles->actions()[2]->trigger();
    EXPECT_EQ(control(form).fileName(), opened[1]);
    EXPECT_EQ(items().first(), QStringLiteral("&1 plan 11 && co.dxf"));

    // Gone from its folder: the member is asked, and "yes" forgets it.
    QFile::remove(opened[0]);
    MessageBoxAnswer yes(QMessageBox::Yes);
    QAction* gone = nullptr;
    for (QAction* item : form.mnuRecentFiles->actions())
        if (item->text().contains(QStringLiteral("plan 12 ")))
            gone = item;
    ASSERT_TRUE(gone);
    gone->trigger();
    ASSERT_EQ(yes.shown().size(), 1);
    EXPECT_TRUE(yes.shown().first().contains(QStringLiteral("'%1' 도면이 없습니다").arg(opened[0])))
        << yes.shown().first().toStdString();
    EXPECT_EQ(control(form).fileName(), opened[1]) << "nothing else was opened";
    EXPECT_EQ(items().size(), 11);
    EXPECT_FALSE(items().join(u' ').contains(QStringLiteral("plan 12 ")));
}

// What the member leaves is there at the next start: snaps, panels and where they lie, the
// folder the file dialogs open in.
TEST(MainWindow, SnapsPanelsAndTheLastFolderAreKeptForTheNextStart) {
    QByteArray layout;
    {
        TfrmMiruonCAD form({}, nullptr);
        form.show();
        form.actMidpoint->trigger();
        form.actIntersection->trigger();
        form.acExplorer->trigger();
        form.actProperties->trigger();
        form.LoadFromFile(drawing(QStringLiteral("kept/plan.dxf")));
        layout = control(form).panelLayout();
        form.close();
    }
    TfrmMiruonCAD form({}, nullptr);
    cad::CadEditor& c = control(form);
    EXPECT_TRUE(form.actMidpoint->isChecked() && c.snaps().midpoint);
    EXPECT_TRUE(form.actIntersection->isChecked() && c.snaps().intersection);
    EXPECT_FALSE(form.actEndpoint->isChecked() || c.snaps().endpoint);
    EXPECT_TRUE(form.acExplorer->isChecked() && c.isPanelOn(QStringLiteral("Explorer")));
    EXPECT_TRUE(form.actProperties->isChecked() && c.isPanelOn(QStringLiteral("Properties")));
    EXPECT_FALSE(form.actCommandline->isChecked() || c.isPanelOn(QStringLiteral("Commandline")));
    EXPECT_EQ(c.panelLayout(), layout);

    EXPECT_EQ(c.startFolder(), testenv::root() + QStringLiteral("/drawings/kept"))
        << "the file dialogs open where the last drawing was";
}

TEST(MainWindow, AboutTellsTheProgramAndItsVersion) {
    TfrmMiruonCAD form({}, nullptr);
    MessageBoxAnswer answer;
    form.actAbout->trigger();
    ASSERT_EQ(answer.shown().size(), 1);
    EXPECT_TRUE(answer.shown().first().startsWith(QStringLiteral("미르캐드 정보|")));
    EXPECT_TRUE(answer.shown().first().contains(QStringLiteral("미르캐드</b> 버전 ") +
                                                QStringLiteral(MRCAD_VERSION_TEXT)))
        << answer.shown().first().toStdString();
}
