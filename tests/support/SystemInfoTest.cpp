#include "support/SystemInfo.h"

#include <gtest/gtest.h>

namespace {

using Ux::CSystemInfo;
using Ux::OsVersionInfo;

struct VersionCase {
    const char* name;
    OsVersionInfo info;
    bool win2000OrLater;
    bool xp;
    bool xpOrLater;
    bool vistaOrLater;
};

void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << c.name;
}

class SystemInfoVersions : public testing::TestWithParam<VersionCase> {};

TEST_P(SystemInfoVersions, AnswersForTheRecord) {
    const VersionCase& c = GetParam();
    EXPECT_EQ(CSystemInfo::IsWindows2000OrLater(c.info), c.win2000OrLater);
    EXPECT_EQ(CSystemInfo::IsWindowsXP(c.info), c.xp);
    EXPECT_EQ(CSystemInfo::IsWindowsXPOrLater(c.info), c.xpOrLater);
    EXPECT_EQ(CSystemInfo::IsVistaOrLater(c.info), c.vistaOrLater);
}

// Records: major, minor, build, platform id.
INSTANTIATE_TEST_SUITE_P(
    Records, SystemInfoVersions,
    testing::Values(VersionCase{"Windows98", {4, 10, 1998, 1}, false, false, false, false},
                    VersionCase{"NT4", {4, 0, 1381, 2}, false, false, false, false},
                    VersionCase{"Windows2000", {5, 0, 2195, 2}, true, false, false, false},
                    VersionCase{"XP", {5, 1, 2600, 2}, true, true, true, false},
                    VersionCase{"Server2003", {5, 2, 3790, 2}, true, false, true, false},
                    VersionCase{"Vista", {6, 0, 6000, 2}, true, false, true, true},
                    VersionCase{"Unmanifested10", {6, 2, 9200, 2}, true, false, true, true},
                    // Only the low bytes count: 0x105.1 reads as 5.1.
                    VersionCase{"HighBytesIgnored", {0x105, 1, 0, 2}, true, true, true, false},
                    // A platform id above NT's is still of the NT family, but not XP itself.
                    VersionCase{"LaterPlatformId", {5, 1, 0, 3}, true, false, true, false}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST(SystemInfo, PlatformReportsNt62) {
    const OsVersionInfo info = Ux::GetVersionEx();
    EXPECT_EQ(info.platformId, Ux::VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(CSystemInfo::VersionNumber(info), 0x0602);

    const CSystemInfo& system = CSystemInfo::Instance();
    EXPECT_TRUE(system.IsWindows2000OrLater());
    EXPECT_FALSE(system.IsWindowsXP());
    EXPECT_TRUE(system.IsWindowsXPOrLater());
    EXPECT_TRUE(system.IsVistaOrLater());
}

}  // namespace
