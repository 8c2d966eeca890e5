#include "support/DesktopSession.h"

#include <QByteArray>
#include <cstdio>

#include "platform/system/DisplaySession.h"

namespace support {

namespace {

constexpr char kX11FirstThenWayland[] = "xcb;wayland";
bool g_choseX11 = false;

}  // namespace

bool requireGraphicalSession(const char* program, int argc, const char* const* argv) {
    if (platform::hasGraphicalSession(argc, argv))
        return true;
    std::fprintf(stderr,
                 "%s needs a graphical desktop session, and neither DISPLAY nor WAYLAND_DISPLAY "
                 "is set.\n",
                 program);
    return false;
}

bool preferX11OnWayland(int argc, const char* const* argv) {
    if (!platform::chosenPlatform(argc, argv).isEmpty() || qgetenv("WAYLAND_DISPLAY").isEmpty() ||
        qgetenv("DISPLAY").isEmpty())
        return false;
    qputenv("QT_QPA_PLATFORM", kX11FirstThenWayland);
    g_choseX11 = true;
    return true;
}

void forgetPlatformChoice() {
    if (g_choseX11 && qgetenv("QT_QPA_PLATFORM") == kX11FirstThenWayland)
        qunsetenv("QT_QPA_PLATFORM");
    g_choseX11 = false;
}

}  // namespace support
