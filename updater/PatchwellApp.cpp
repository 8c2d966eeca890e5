#include "updater/PatchwellApp.h"

#include "platform/system/TerminationSignals.h"
#include "support/log/Logger.h"
#include "updater/PatchwellDlg.h"
#include "updater/UpdateDecision.h"
#include "updater/UpdaterLog.h"

bool CPatchwellApp::InitInstance() {
    // A termination signal (the desktop's log-out, Ctrl+C) cancels as "취소" does; before the
    // dialog it ends the version check's request.
    CPatchwellDlg* running = nullptr;
    platform::TerminationSignals termination([&running](int) {
        if (running)
            running->CancelUpdate();
    });

    AttachUpdaterLog();
    if (!IsUpdateNeeded() || termination.received())
        return false;

    CPatchwellDlg::RegisterWindowClass();
    try {
        CPatchwellDlg dialog;
        running = &dialog;
        dialog.DoModal();
        running = nullptr;
    } catch (const Ux::CEasyCurlException& failure) {
        Ux::CLogger::Instance().Log(Ux::LOG_WARNING, "Auto Update: %s", failure.what());
    }
    return false;
}

int CPatchwellApp::ExitInstance() {
    return 0;
}
