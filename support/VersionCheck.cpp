#include "support/VersionCheck.h"

#include <QFileInfo>

#include "platform/text/Codec.h"
#include "support/EasyCurl.h"
#include "support/Helpers.h"
#include "support/ServiceRequest.h"
#include "support/Settings.h"

QString GetAgentProgramPath() {
    return AddTrailingBackslash(CSingleton<CSettings>::Instance().AppPath) +
           QStringLiteral("Miruon");
}

bool IsAgentProgramPresent() {
    const QFileInfo program(GetAgentProgramPath());
    return program.exists() && !program.isDir();
}

QString GetClientVersion() {
    return GetFileVersionText(GetAgentProgramPath()).trimmed();
}

QString GetServerVersion() {
    try {
        Ux::CEasyCurl curl;
        LimitServiceRequest(curl, kVersionFileLimit);
        if (!Ux::IsSuccessStatus(curl.Get(platform::toAnsi(VersionFileUrl()))))
            return {};
        return platform::fromAnsi(curl.GetBody()).trimmed();
    } catch (...) {
        // The start-up goes on without a server version.
        return {};
    }
}

bool IsUpdateAvailable(const QString& clientVersion, const QString& serverVersion) {
    return !serverVersion.isEmpty() &&
           serverVersion.compare(clientVersion, Qt::CaseInsensitive) != 0;
}
