#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "platform/ipc/IpcMessage.h"

class AppInstances;
class TAction;
class TCADEditor;
class ReportReader;
class ViewerSettings;

namespace platform {
class IpcEndpoint;
}

// The viewer's main window: a menu bar, three toolbars and the CAD editor control below them,
// reachable by later starts of the program as the window of class "TfrmMiruonCAD". Every menu
// item and toolbar button is an action that sends its command list to the control; the
// selection-dependent ones are enabled while the control reports selected entities, checked
// each time the application goes idle.
//
// Its caption is "미르캐드 - " and the drawing's file name, marked while changes are unsaved;
// the panels' check marks always show the panels, however they were switched. What the
// member leaves (snaps, panels, the last folder, the last ten drawings) is there at the next
// start (ViewerSettings).
//
// A later start hands its parameters over by WM_COPYDATA of kind 1; the first line is loaded
// once the sender has its answer, so a slow load or an error box never holds the sender. The
// instance service's user notification (wParam 3, lParam 1) shows, maximises and activates the
// window.
class TfrmMiruonCAD : public QMainWindow {
    Q_OBJECT

public:
    static constexpr const char* kClassName = "TfrmMiruonCAD";
    static constexpr int kForegroundDelayMs = 3000;
    static constexpr QSize kMinimumSize{1000, 750};

    // `parameters` are the program's; `instances` (may be null) brings the user notifications.
    TfrmMiruonCAD(const QStringList& parameters, AppInstances* instances,
                  QWidget* parent = nullptr);
    ~TfrmMiruonCAD() override;

    // The envelope around `arg`, handed to the control; throws EditorError on failure.
    QString Process(const QString& arg);
    // The comma-separated commands of `arg` in one envelope.
    QString DoCommand(const QString& arg);
    void LoadFromFile(const QString& AFileName);

    TCADEditor* editor() const { return FCADEditor; }
    // The window's handle for other processes.
    platform::WindowHandle handle() const;

    // The action list, by category.
    TAction *actNew, *actOpen, *actClose, *actSave, *actSaveAs, *actPrintSetup, *actPrintPreview,
        *actPrint, *actExit;
    TAction *actUndo, *actRedo, *actCut, *actCopy, *actPaste, *actDelete, *actSelectAll;
    TAction *acExplorer, *actCommandline, *actProperties, *actZoomIn, *actZoomOut;
    TAction *actZoomExtents, *actZoomWindow, *actZoomPrevious, *actPan, *actRegen;
    TAction *actLine, *actPolyline, *actArc, *actRectangle, *actCircle, *actEllipse, *actPoint,
        *actHatch, *actPen, *actImage, *actTable, *actMultilineText, *actMatchProperties,
        *actLayers, *actIntersection;
    TAction *actCopyObject, *actMirror, *actMove, *actRotate, *actScale, *actExtend, *actExplode,
        *actTrim, *actBreak, *actFillet, *actDimension, *actEndpoint, *actMidpoint, *actNearest,
        *actNormal;
    TAction *actDistance, *actArea, *actPolylineLength;
    TAction *actHelp, *actHomePage, *actAbout;
    // The draw menu's spline item, which is not an action of the list.
    QAction* mnuSpline;
    // The file menu's list of the drawings opened last, newest first.
    QMenu* mnuRecentFiles;

    // None: the toolbars cannot be closed.
    QMenu* createPopupMenu() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void FormCreate(const QStringList& parameters);
    void ActionExecute(TAction* action);
    void ActionListUpdate();
    void CADEditorProcess(QObject* ASender, const QString& AXML);
    qint64 WMCopyData(const platform::CopyData& copyData);
    void AppInstancesMessage(quint64 wParam, qint64 lParam);
    void tmrForegroundTimer();
    void RestoreSettings();
    void SaveSettings();
    void UpdateCaption();
    void FileNameChanged(const QString& fileName);
    void UpdateRecentFiles();
    void OpenRecentFile(const QString& fileName);
    void PanelChanged(const QString& name, bool on);
    void ShowAbout();

    TCADEditor* FCADEditor = nullptr;
    std::unique_ptr<ReportReader> FReports;
    QTimer tmrForeground;
    std::unique_ptr<platform::IpcEndpoint> m_endpoint;
    std::unique_ptr<ViewerSettings> FSettings;
};
