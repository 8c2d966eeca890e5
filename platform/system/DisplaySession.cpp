#include "platform/system/DisplaySession.h"

#include <QList>

namespace platform {

namespace {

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

}  // namespace

QByteArray chosenPlatform(int argc, const char* const* argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-platform" || argument == "--platform")
            return argv[i + 1];
    }
    return qgetenv("QT_QPA_PLATFORM");
}

bool hasGraphicalSession(int argc, const char* const* argv) {
    return !needsDisplayServer(chosenPlatform(argc, argv)) || !qgetenv("DISPLAY").isEmpty() ||
           !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

}  // namespace platform
