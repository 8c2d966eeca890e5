#pragma once

#include <cstdint>

#include "support/Singleton.h"

namespace Ux {

// The part of the Windows version record the toolkit's feature tests read.
struct OsVersionInfo {
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t platformId = 0;  // 2 is the NT family
};

constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;

// The version record this port reports: NT family 6.2, which is what Windows reports to a
// program without a compatibility manifest, so every modern drawing and scheduling path runs.
OsVersionInfo GetVersionEx();

// Answers the version questions asked before a system feature is used. Each instance
// question reads the platform's record afresh; the static forms decide for a given record.
class CSystemInfo : public CSingleton<CSystemInfo> {
    friend class CSingleton<CSystemInfo>;

public:
    ~CSystemInfo() override = default;

    bool IsWindows2000OrLater() const { return IsWindows2000OrLater(GetVersionEx()); }
    bool IsWindowsXP() const { return IsWindowsXP(GetVersionEx()); }
    bool IsWindowsXPOrLater() const { return IsWindowsXPOrLater(GetVersionEx()); }
    bool IsVistaOrLater() const { return IsVistaOrLater(GetVersionEx()); }

    // (major << 8) | minor, from the low bytes of the two fields.
    static std::uint16_t VersionNumber(const OsVersionInfo& info);

    static bool IsWindows2000OrLater(const OsVersionInfo& info);
    static bool IsWindowsXP(const OsVersionInfo& info);
    static bool IsWindowsXPOrLater(const OsVersionInfo& info);
    static bool IsVistaOrLater(const OsVersionInfo& info);

protected:
    CSystemInfo() = default;
};

}  // namespace Ux
