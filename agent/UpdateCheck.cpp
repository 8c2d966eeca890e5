#include "agent/UpdateCheck.h"

#include <QString>

#include "agent/AppLog.h"
#include "platform/scheduler/TaskScheduler.h"
#include "platform/shell/Shell.h"
#include "support/Helpers.h"
#include "support/Settings.h"
#include "support/SystemInfo.h"
#include "support/VersionCheck.h"

namespace {

const QString kUpdaterTaskName = QStringLiteral("Patchwell-{23C46D71-E6F1-4E3D-98F1-706B65EF9765}");

}  // namespace

bool IsSchedulerServiceRunning() {
    return platform::TaskScheduler().isRunning();
}

bool RunUpdaterTask() {
    if (platform::TaskScheduler().runTask(kUpdaterTaskName))
        return true;
    platform::TaskScheduler::startTaskWithSystemctl(kUpdaterTaskName);
    return false;
}

bool CheckForUpdate() {
    // Without the installed agent there is nothing to compare, so the server is not asked.
    if (IsOffline() || !IsAgentProgramPresent())
        return false;
    const QString clientVersion = GetClientVersion();
    const QString serverVersion = GetServerVersion();

    LogInfo(QStringLiteral("Version: Client(%1), Server(%2)").arg(clientVersion, serverVersion));
    if (!IsUpdateAvailable(clientVersion, serverVersion))
        return false;
    LogInfo(QStringLiteral("Auto Update: Version(%1)").arg(serverVersion));

    const QString updater = AddTrailingBackslash(CSingleton<CSettings>::Instance().AppPath) +
                            QStringLiteral("Patchwell");
    const bool startedByTask = IsSchedulerServiceRunning() &&
                               Ux::CSystemInfo::Instance().IsVistaOrLater() && RunUpdaterTask();
    if (!startedByTask)
        platform::startProgram(updater);
    return true;
}
