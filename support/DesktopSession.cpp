#include "support/DesktopSession.h"

#include <QByteArray>
#include <QList>
#include <cstdio>

namespace support {

namespace {

// The platform Qt will load: "-platform NAME" (Qt takes "--platform" too), else the variable.
QByteArray chosenPlatform(int argc, const char* const* argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-platform" || argument == "--platform")
            return argv[i + 1];
    }
    return qgetenv("QT_QPA_PLATFORM");
}

// X11 and Wayland need a display server; any other platform named (offscreen, minimal, vnc,
// a framebuffer) runs without one, or fails with Qt's own words.
bool needsDisplayServer(const QByteArray& platform) {
    if (platform.isEmpty())
        return true;
    // A list of fall-backs separated by ";", each maybe with ":options".
    for (const QByteArray& entry : platform.split(';')) {
        const QByteArray name = entry.split(':').first().trimmed();
        if (!name.isEmpty() && name != "xcb" && !name.startsWith("wayland"))
            return false;
    }
    return true;
}

constexpr char kX11FirstThenWayland[] = "xcb;wayland";
bool g_choseX11 = false;

}  // namespace

bool hasGraphicalSession(int argc, const char* const* argv) {
    return !needsDisplayServer(chosenPlatform(argc, argv)) || !qgetenv("DISPLAY").isEmpty() ||
           !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

bool requireGraphicalSession(const char* program, int argc, const char* const* argv) {
    if (hasGraphicalSession(argc, argv))
        return true;
    std::fprintf(stderr,
                 "%s needs a graphical desktop session, and neither DISPLAY nor WAYLAND_DISPLAY "
                 "is set.\n",
                 program);
    return false;
}

bool preferX11OnWayland(int argc, const char* const* argv) {
    if (!chosenPlatform(argc, argv).isEmpty() || qgetenv("WAYLAND_DISPLAY").isEmpty() ||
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
