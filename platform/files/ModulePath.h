#pragma once

#include <QString>

namespace platform {

// The full path of the running program (/proc/self/exe). When the file was replaced or removed
// while the program runs (an update does that), the path it was started from, without the
// kernel's " (deleted)" mark. Empty when the system cannot tell.
QString modulePath();

}  // namespace platform
