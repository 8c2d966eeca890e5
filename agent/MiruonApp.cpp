#include "agent/MiruonApp.h"

#include <QApplication>

#include "agent/AppLog.h"
#include "agent/MainDlg.h"
#include "agent/MiruonCommandLineInfo.h"
#include "agent/StartupSteps.h"
#include "agent/UpdateCheck.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/NamedMutex.h"
#include "platform/system/TerminationSignals.h"
#include "platform/system/TickCount.h"
#include "support/Helpers.h"
#include "support/Settings.h"

namespace {

const QString kProductName = QStringLiteral("미르온");
constexpr quint32 kNetworkWaitMilliseconds = 30000;
constexpr unsigned kNetworkRetryMilliseconds = 2000;

}  // namespace

CMiruonApp::CMiruonApp(QStringList arguments) : m_arguments(std::move(arguments)) {}

CMiruonApp::~CMiruonApp() = default;

bool CMiruonApp::InitInstance() {
    // A termination signal ends the agent the way its exit command does.
    platform::TerminationSignals termination([](int) { QCoreApplication::exit(0); });

    CMiruonCommandLineInfo commandLine;
    ParseCommandLine(m_arguments, commandLine);

    if (commandLine.m_startedWithWindows) {
        const quint32 start = platform::tickCount();
        while (!IsVersionFileReachable() &&
               platform::ticksBetween(start, platform::tickCount()) <= kNetworkWaitMilliseconds &&
               !termination.received()) {
            PumpMessages(kNetworkRetryMilliseconds);
        }
    }
    if (termination.received())
        return false;

    if (commandLine.m_type.isEmpty()) {
        m_singleInstance = std::make_unique<platform::NamedMutex>(QStringLiteral("_MiruonMTX__"));
        if (m_singleInstance->alreadyExisted()) {
            platform::postMessage(platform::kBroadcastWindow, SingleInstanceMessage(), 0, 0);
            return false;
        }
    }

    CSettings& settings = CSingleton<CSettings>::Instance();
    ConfigureAppLog(settings.LogPath);
    LogInfo(QStringLiteral(">> ") + kProductName);

    SetSkinName(settings.GetSkinName());
    if (CheckForUpdate())
        return false;

    CMainDlg dialog;
    if (!termination.received())
        QApplication::exec();
    return false;
}

int CMiruonApp::ExitInstance() {
    LogInfo(QStringLiteral("<< ") + kProductName);
    return 0;
}
