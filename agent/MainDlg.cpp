#include "agent/MainDlg.h"

#include "platform/ipc/AtomTable.h"
#include "platform/shell/Shell.h"
#include "support/ServiceUrls.h"

unsigned SingleInstanceMessage() {
    static const unsigned message =
        platform::registerWindowMessage(QStringLiteral("_WM_REG_SINGLEINSTANCE_"));
    return message;
}

CMainDlg::CMainDlg() : m_endpoint(QStringLiteral("CMiruonDlg")) {
    setWindowTitle(QStringLiteral("미르온"));
    m_endpoint.setMessageHandler(
        [this](const platform::IpcMessage& message) { return OnMessage(message); });
}

qint64 CMainDlg::OnMessage(const platform::IpcMessage& message) {
    if (message.message != 0 && message.message == SingleInstanceMessage()) {
        OnSingleInstance();
        return 0;
    }
    return 0;
}

void CMainDlg::OnSingleInstance() {
    platform::shellOpen(HomePageUrl());
}
