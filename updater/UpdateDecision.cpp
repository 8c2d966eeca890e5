#include "updater/UpdateDecision.h"

#include "support/Helpers.h"
#include "support/VersionCheck.h"
#include "support/log/Logger.h"

bool IsUpdateNeeded() {
    if (IsOffline() || !IsAgentProgramPresent())
        return false;
    const QString clientVersion = GetClientVersion();
    const QString serverVersion = GetServerVersion();
    if (!IsUpdateAvailable(clientVersion, serverVersion))
        return false;
    Ux::CLogger::Instance().Log(Ux::LOG_INFO, "Auto Update: Version(%ls)",
                                qUtf16Printable(serverVersion));
    return true;
}
