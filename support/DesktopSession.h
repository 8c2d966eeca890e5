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

}  // namespace support
