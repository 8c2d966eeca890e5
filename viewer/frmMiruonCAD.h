#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "platform/ipc/IpcMessage.h"

class AppInstances;
class TCADEditor;

namespace platform {
class IpcEndpoint;
}

// The viewer's main window: the CAD editor control over the client area, reachable by later
// starts of the program as the window of class "TfrmMiruonCAD".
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

    // `parameters` are the program's; `instances` (may be null) brings the user notifications.
    TfrmMiruonCAD(const QStringList& parameters, AppInstances* instances,
                  QWidget* parent = nullptr);
    ~TfrmMiruonCAD() override;

    // The envelope around `arg`, handed to the control; throws EditorError on failure.
    QString Process(const QString& arg);
    void LoadFromFile(const QString& AFileName);

    TCADEditor* editor() const { return FCADEditor; }
    // The window's handle for other processes.
    platform::WindowHandle handle() const;

private:
    void FormCreate(const QStringList& parameters);
    qint64 WMCopyData(const platform::CopyData& copyData);
    void AppInstancesMessage(quint64 wParam, qint64 lParam);
    void tmrForegroundTimer();

    TCADEditor* FCADEditor = nullptr;
    QTimer tmrForeground;
    std::unique_ptr<platform::IpcEndpoint> m_endpoint;
};
