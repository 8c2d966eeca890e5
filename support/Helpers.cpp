#include "support/Helpers.h"

#include <chrono>
#include <thread>

#include "platform/files/FileVersion.h"
#include "platform/files/ModulePath.h"
#include "platform/net/Network.h"
#include "platform/system/EventPump.h"
#include "platform/text/Codec.h"
#include "support/EasyCurl.h"
#include "support/ServiceUrls.h"

namespace {

// GetTickCount: milliseconds on a clock that never jumps, wrapping at 32 bits.
quint32 TickCount() {
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void PumpMessages(unsigned milliseconds) {
    const quint32 deadline = TickCount() + milliseconds;
    do {
        platform::processPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (TickCount() < deadline);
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

bool IsVersionFileReachable() {
    if (IsOffline())
        return false;
    try {
        Ux::CEasyCurl curl;
        const int code = curl.Get(platform::toAnsi(VersionFileUrl()));
        return unsigned(code) - 200u < 100u;
    } catch (...) {
        return false;
    }
}
