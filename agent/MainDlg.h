#pragma once

#include <QWidget>
#include <memory>

#include "platform/ipc/IpcEndpoint.h"

// The agent's main window. It never shows itself; other processes reach it through its
// endpoint under the window class name "CMiruonDlg".
class CMainDlg : public QWidget {
public:
    CMainDlg();

    platform::WindowHandle handle() const { return m_endpoint.handle(); }

    // The window's message map: the answer of a message from another process.
    qint64 OnMessage(const platform::IpcMessage& message);

private:
    void OnSingleInstance();

    platform::IpcEndpoint m_endpoint;
};

// The registered "_WM_REG_SINGLEINSTANCE_", which a second start broadcasts; registered once,
// before start-up runs.
unsigned SingleInstanceMessage();
