#include "support/Helpers.h"

#include <chrono>
#include <thread>

#include "platform/files/FileVersion.h"
#include "platform/files/ModulePath.h"
#include "platform/net/Network.h"
#include "platform/system/EventPump.h"
#include "platform/system/TerminationSignals.h"
#include "platform/system/TickCount.h"
#include "platform/text/Codec.h"
#include "support/EasyCurl.h"
#include "support/ServiceRequest.h"
#include "support/ServiceUrls.h"

void PumpMessages(unsigned milliseconds) {
    const quint32 deadline = platform::tickCount() + milliseconds;
    do {
        platform::processPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (platform::tickBefore(platform::tickCount(), deadline) &&
             !platform::TerminationSignals::requested());
}

QString GetModulePath() {
    return platform::modulePath();
}

QString GetFolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.left(slash);
}

QString AddTrailingBackslash(const QString& path) {
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString GetFileVersionText(const QString& path) {
    platform::FileVersionInfo info;
    return platform::readFileVersion(path, info) ? platform::formatFileVersion(info) : QString();
}

bool IsOffline() {
    return !platform::hasNetworkConnection();
}

QString VersionFileUrl() {
    return ServiceUrl(QStringLiteral("/media/install/miruon/version.ini"));
}

bool IsVersionFileReachable(int timeoutMilliseconds) {
    if (IsOffline())
        return false;
    try {
        Ux::CEasyCurl curl;
        curl.SetTimeoutMilliseconds(timeoutMilliseconds);
        curl.SetReplyLimit(kVersionFileLimit);
        return Ux::IsSuccessStatus(curl.Get(platform::toAnsi(VersionFileUrl())));
    } catch (...) {
        return false;
    }
}
