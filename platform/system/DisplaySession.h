#pragma once

#include <QByteArray>

namespace platform {

// The platform Qt will load: "-platform NAME" (Qt takes "--platform" too), else QT_QPA_PLATFORM.
QByteArray chosenPlatform(int argc, const char* const* argv);

// True when Qt can show the program's windows: DISPLAY or WAYLAND_DISPLAY names a display, or Qt
// is told to use a platform that needs neither (QT_QPA_PLATFORM=offscreen, as the tests do, or
// "-platform offscreen" on the command line, which wins over the variable).
bool hasGraphicalSession(int argc, const char* const* argv);

}  // namespace platform
