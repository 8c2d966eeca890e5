#include "support/SystemInfo.h"

namespace Ux {

OsVersionInfo GetVersionEx() {
    OsVersionInfo info;
    info.majorVersion = 6;
    info.minorVersion = 2;
    info.buildNumber = 9200;
    info.platformId = VER_PLATFORM_WIN32_NT;
    return info;
}

std::uint16_t CSystemInfo::VersionNumber(const OsVersionInfo& info) {
    return static_cast<std::uint16_t>(((info.majorVersion & 0xFF) << 8) |
                                      (info.minorVersion & 0xFF));
}

bool CSystemInfo::IsWindows2000OrLater(const OsVersionInfo& info) {
    return info.platformId >= VER_PLATFORM_WIN32_NT && VersionNumber(info) >= 0x0500;
}

bool CSystemInfo::IsWindowsXP(const OsVersionInfo& info) {
    return info.platformId == VER_PLATFORM_WIN32_NT && VersionNumber(info) == 0x0501;
}

bool CSystemInfo::IsWindowsXPOrLater(const OsVersionInfo& info) {
    return info.platformId >= VER_PLATFORM_WIN32_NT && VersionNumber(info) >= 0x0501;
}

bool CSystemInfo::IsVistaOrLater(const OsVersionInfo& info) {
    return info.platformId >= VER_PLATFORM_WIN32_NT && VersionNumber(info) >= 0x0600;
}

}  // namespace Ux
