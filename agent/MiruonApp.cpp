#include "agent/MiruonApp.h"

#include <QApplication>

#include "agent/AppLog.h"
#include "agent/DesktopKeyring.h"
#include "agent/MainDlg.h"
#include "agent/MiruonCommandLineInfo.h"
#include "agent/UpdateCheck.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/NamedMutex.h"
#include "platform/registry/HiveFile.h"
#include "platform/system/TerminationSignals.h"
#include "platform/system/TickCount.h"
#include "support/AgentInstance.h"
#include "support/Helpers.h"
#include "support/Settings.h"
#include "ui/skin/SkinManager.h"
#include "ui/wnd/MainWnd.h"
#include "ui/wnd/WndClass.h"

namespace {

const QString kProductName = QStringLiteral("미르온");
constexpr qint64 kNetworkWaitMilliseconds = 30000;
constexpr unsigned kNetworkRetryMilliseconds = 2000;

// Started with the desktop session, the agent first waits for the web server: it asks for the
// version file every 2 s until it answers, for at most 30 s. Each request gets only the time
// that is left, so a server that never answers cannot stretch the wait; a termination signal
// ends it at once.
void WaitForVersionFile(const platform::TerminationSignals& termination) {
    const quint32 start = platform::tickCount();
    const auto timeLeft = [start] {
        return kNetworkWaitMilliseconds - platform::ticksBetween(start, platform::tickCount());
    };
    for (;;) {
        const qint64 left = timeLeft();
        if (left <= 0 || termination.received() || IsVersionFileReachable(int(left)))
            return;
        if (timeLeft() > 0)
            PumpMessages(kNetworkRetryMilliseconds);  // ends early on a termination signal
    }
}

}  // namespace

CMiruonApp::CMiruonApp(QStringList arguments) : m_arguments(std::move(arguments)) {}

CMiruonApp::~CMiruonApp() = default;

bool CMiruonApp::InitInstance() {
    // A termination signal ends the agent the way its exit command does: the main dialog closes,
    // also when it has not started its loop yet.
    platform::TerminationSignals termination([](int) {
        QCoreApplication::exit(0);
        if (QWidget* mainDlg = Ux::AfxGetMainWnd())
            Ux::PostMessage(mainDlg, Ux::WM_CLOSE);
    });

    CMiruonCommandLineInfo commandLine;
    ParseCommandLine(m_arguments, commandLine);

    if (commandLine.m_startedWithWindows)
        WaitForVersionFile(termination);
    if (termination.received())
        return false;

    if (commandLine.m_type.isEmpty()) {
        m_singleInstance = std::make_unique<platform::NamedMutex>(kAgentMutexName);
        if (m_singleInstance->alreadyExisted()) {
            platform::postMessage(platform::kBroadcastWindow, SingleInstanceMessage(), 0, 0);
            return false;
        }
    }

    CSettings& settings = CSingleton<CSettings>::Instance();
    ConfigureAppLog(settings.LogPath);
    LogInfo(QStringLiteral(">> ") + kProductName);
    if (settings.LoadFailed())
        LogError(QStringLiteral("Settings: %1; the agent goes on with its defaults")
                     .arg(platform::hiveProblem()));
    UseDesktopKeyring(settings);

    Ux::CSkinManager::Instance().SetSkinName(settings.GetSkinName());
    if ((!commandLine.m_noUpdateCheck && CheckForUpdate()) || termination.received())
        return false;

    Ux::RegisterDialogClass(MainDialogTemplate().className);
    CMainDlg dialog;
    dialog.DoModal();
    return false;
}

int CMiruonApp::ExitInstance() {
    LogInfo(QStringLiteral("<< ") + kProductName);
    return 0;
}
