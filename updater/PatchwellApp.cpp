#include "updater/PatchwellApp.h"

#include "platform/system/TerminationSignals.h"
#include "support/Settings.h"
#include "support/log/Logger.h"
#include "ui/skin/SkinManager.h"
#include "updater/AgentRestart.h"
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

    // The dialog wears the login window's frame: the skin beside the programs names its class.
    Ux::CSkinManager::Instance().SetSkinName(CSingleton<CSettings>::Instance().GetSkinName());
    CPatchwellDlg::RegisterWindowClass();
    bool setupStarted = false;
    try {
        CPatchwellDlg dialog;
        running = &dialog;
        dialog.DoModal();
        running = nullptr;
        setupStarted = dialog.FinishUpdate();
    } catch (const Ux::CEasyCurlException& failure) {
        Ux::CLogger::Instance().Log(Ux::LOG_WARNING, "Auto Update: %s", failure.what());
    }
    // The agent ended for this update. The setup program starts the new one; without it, the
    // old one comes back, but not while the desktop session ends.
    if (!setupStarted && !termination.received())
        StartAgentAgain();
    return false;
}

int CPatchwellApp::ExitInstance() {
    return 0;
}
