#pragma once

namespace support {

// True when Qt can show the program's windows: DISPLAY or WAYLAND_DISPLAY names a display, or Qt
// is told to use a platform that needs neither (QT_QPA_PLATFORM=offscreen, as the tests do, or
// "-platform offscreen" on the command line, which wins over the variable).
bool hasGraphicalSession(int argc, const char* const* argv);

// Without a graphical session, says so on standard error in one line and answers false: the
// program then ends with exit code 1 instead of letting Qt abort. Call it before the
// application object is made.
bool requireGraphicalSession(const char* program, int argc, const char* const* argv);

// The skinned windows need what plain xdg-shell does not give a client: a window shape, a place
// of its own choosing on the screen and a window that never takes the focus. On a Wayland
// session that runs Xwayland (DISPLAY is set too), the program therefore runs on X11 through it,
// unless QT_QPA_PLATFORM or "-platform" chose; Wayland stays the fall-back should the X server
// not answer. Call it before the application object is made; true when it chose.
bool preferX11OnWayland(int argc, const char* const* argv);
// Takes the choice back out of the environment once the application has its platform, so that
// the programs this one starts (the viewer, a browser) run natively.
void forgetPlatformChoice();

}  // namespace support
