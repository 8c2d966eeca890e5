/*
 * Exercises path splitting, version lookup, a timed event pump, a time-limited request and the
 * checks that pick a display platform. The earlier tests call a helper and compare its result,
 * while the two platform tests run tables of variables and arguments through the real process
 * environment. That environment is shared state, so ScopedVariable puts each variable back at the
 * end of a table row, and the request test removes the address it sets. The timing tests check
 * bounds instead of exact durations, since a thread can wake late.
 */
#include "support/Helpers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QElapsedTimer>
#include <optional>

#include "support/DesktopSession.h"
#include "tests/common/SilentServer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/TimerTicks.h"

// The folder is whatever stands before the last forward slash, so a final slash is just cut off
// and /Miruon leaves nothing. A name without a slash comes back whole, not empty. Adding the
// separator twice changes nothing more, and an empty path stays empty instead of becoming the root
// folder.
TEST(AgentHelpers, FoldersAndSeparators) {
    EXPECT_EQ(GetFolderOf(QStringLiteral("/opt/Orvelle/Miruon")), QStringLiteral("/opt/Orvelle"));
    EXPECT_EQ(GetFolderOf(QStringLiteral("/opt/Orvelle/")), QStringLiteral("/opt/Orvelle"));
    EXPECT_EQ(GetFolderOf(QStringLiteral("Miruon")), QStringLiteral("Miruon"));
    EXPECT_EQ(GetFolderOf(QStringLiteral("/Miruon")), QString());
    EXPECT_EQ(GetFolderOf(QStringLiteral("/opt/a\\b")), QStringLiteral("/opt"))
        << "a backslash is part of a name here";
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/var/log")), QStringLiteral("/var/log/"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/var/log/")), QStringLiteral("/var/log/"));
    EXPECT_EQ(AddTrailingBackslash(QString()), QString());
}

// A text file, a missing path and a program without a version all give the same empty string, so a
// caller cannot tell these cases apart by the result.
TEST(AgentHelpers, FileVersionOfTheBuiltAgent) {
    EXPECT_EQ(GetFileVersionText(QStringLiteral(MIRUON_PATH)),
              QStringLiteral(PROJECT_VERSION_TEXT));
    testenv::writeFile(testenv::root() + QStringLiteral("/plain.txt"), "no version here");
    EXPECT_EQ(GetFileVersionText(testenv::root() + QStringLiteral("/plain.txt")), QString());
    EXPECT_EQ(GetFileVersionText(testenv::root() + QStringLiteral("/missing")), QString());
    EXPECT_EQ(GetFileVersionText(QStringLiteral("/usr/bin/env")), QString())
        << "an ELF program without the record";
}

// A plain sleep would also satisfy the elapsed time; the tick count is what shows that events were
// handled during the wait.
TEST(AgentHelpers, PumpMessagesKeepsTimersRunningForItsWholeTime) {
    testenv::TimerTicks ticks(20);
    QElapsedTimer elapsed;
    elapsed.start();
    PumpMessages(500);
    EXPECT_GE(elapsed.elapsed(), 450);
    EXPECT_GE(ticks.count(), 10);
}

TEST(AgentHelpers, AVersionFileRequestEndsWithinItsTimeLimit) {
    const testenv::SilentServer silent;
    // The address must be in the environment before the request is made, so that the request goes
    // to the silent server.
    qputenv("MIRUON_SERVICE_BASE_URL", QByteArray::fromStdString(silent.url("")));
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(IsVersionFileReachable(700));
    // The lower bound shows that the call waited out its 700 ms instead of failing at once, as a
    // refused connection would.
    EXPECT_GE(took.elapsed(), 690);
    EXPECT_LT(took.elapsed(), 1000);
    // EXPECT checks carry on after a failure, so this line is still reached and later tests do not
    // inherit the address.
    qunsetenv("MIRUON_SERVICE_BASE_URL");
}

namespace {

// Sets or removes one variable for its scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        // The old value is copied because setenv and unsetenv may invalidate the pointer that
        // getenv returned.
        if (const char* previous = ::getenv(name))
            m_previous = previous;
        // Null removes the variable and an empty string sets it to empty; the tables use both as
        // separate cases.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedVariable() {
        m_previous ? ::setenv(m_name, m_previous->c_str(), 1) : ::unsetenv(m_name);
    }

private:
    const char* m_name;
    // No value means the variable was unset before, which differs from set but empty: the
    // destructor removes it in the first case and restores the empty text in the second.
    std::optional<std::string> m_previous;
};

}  // namespace

// Empty variables count as unset. A display is enough by itself; without one, the platform list
// must name offscreen or minimal somewhere, so xcb;offscreen passes and wayland;xcb does not.
// Options after a colon are ignored, and a platform given as an argument beats the variable:
// offscreen in the environment with -platform xcb gives false.
TEST(AgentHelpers, AGraphicalSessionIsADisplayOrAPlatformThatNeedsNone) {
    const struct {
        const char* display;
        const char* wayland;
        const char* platform;
        std::vector<const char*> arguments;
        bool expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, {}, false},
        {"", "", "", {}, false},
        {":0", nullptr, nullptr, {}, true},
        {nullptr, "wayland-0", nullptr, {}, true},
        {nullptr, nullptr, "offscreen", {}, true},
        {nullptr, nullptr, "minimal", {}, true},
        {nullptr, nullptr, "xcb", {}, false},
        {nullptr, nullptr, "wayland;xcb", {}, false},
        {nullptr, nullptr, "wayland-egl", {}, false},
        {nullptr, nullptr, "xcb;offscreen", {}, true},
        {nullptr, nullptr, "offscreen:fontengine=freetype", {}, true},
        {nullptr, nullptr, nullptr, {"-platform", "offscreen"}, true},
        {nullptr, nullptr, nullptr, {"--platform", "offscreen"}, true},
        {nullptr, nullptr, "offscreen", {"-platform", "xcb"}, false},
        {nullptr, nullptr, nullptr, {"-platform"}, false},
        {":0", nullptr, "xcb", {}, true},
    };
    for (const auto& c : cases) {
        const ScopedVariable display("DISPLAY", c.display);
        const ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
        const ScopedVariable platform("QT_QPA_PLATFORM", c.platform);
        // The program name takes the first place, as in main. No null pointer follows the last
        // argument, so for the row with a lone -platform only the count marks the end.
        std::vector<const char*> argv = {"program"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(support::hasGraphicalSession(int(argv.size()), argv.data()), c.expected)
            << "DISPLAY=" << (c.display ? c.display : "(unset)")
            << " WAYLAND_DISPLAY=" << (c.wayland ? c.wayland : "(unset)")
            << " QT_QPA_PLATFORM=" << (c.platform ? c.platform : "(unset)") << " and "
            << c.arguments.size() << " arguments";
    }
}

TEST(AgentHelpers, OnWaylandWithXwaylandTheSkinnedProgramsRunOnX11UnlessTold) {
    const struct {
        const char* display;
        const char* wayland;
        const char* platform;
        std::vector<const char*> arguments;
        const char* chosen;  // QT_QPA_PLATFORM while the application is made; nullptr: unset
    } cases[] = {
        {":0", "wayland-0", nullptr, {}, "xcb;wayland"},
        {":0", "wayland-0", "", {}, "xcb;wayland"},
        // No Xwayland: natively.
        {nullptr, "wayland-0", nullptr, {}, nullptr},
        {"", "wayland-0", nullptr, {}, nullptr},
        // X11 alone needs no choice.
        {":0", nullptr, nullptr, {}, nullptr},
        // The member's or the test's own choice wins.
        {":0", "wayland-0", "wayland", {}, "wayland"},
        {":0", "wayland-0", "offscreen", {}, "offscreen"},
        {":0", "wayland-0", nullptr, {"-platform", "wayland"}, nullptr},
    };
    for (const auto& c : cases) {
        const ScopedVariable display("DISPLAY", c.display);
        const ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
        const ScopedVariable platform("QT_QPA_PLATFORM", c.platform);
        std::vector<const char*> argv = {"program"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const bool chose = support::preferX11OnWayland(int(argv.size()), argv.data());
        const char* now = ::getenv("QT_QPA_PLATFORM");
        const std::string context = std::string("DISPLAY=") + (c.display ? c.display : "(unset)") +
                                    " WAYLAND_DISPLAY=" + (c.wayland ? c.wayland : "(unset)") +
                                    " QT_QPA_PLATFORM=" + (c.platform ? c.platform : "(unset)");
        EXPECT_EQ(std::string(now ? now : ""), std::string(c.chosen ? c.chosen : "")) << context;
        // The function reports true only when it set the variable itself. With an unset or empty
        // platform and the result xcb;wayland that is true; with wayland set beforehand the result
        // is wayland too, but nothing was chosen.
        EXPECT_EQ(chose, c.chosen && !(c.platform && *c.platform)) << context;
        // The programs it starts do not inherit the choice; a choice of the member's stays.
        support::forgetPlatformChoice();
        const char* after = ::getenv("QT_QPA_PLATFORM");
        // After a choice the variable must be unset or empty again; otherwise it must still hold
        // the text the row began with, for example offscreen.
        const std::string kept = chose ? "" : (c.platform ? c.platform : "");
        EXPECT_EQ(std::string(after ? after : ""), kept) << context;
    }
}
