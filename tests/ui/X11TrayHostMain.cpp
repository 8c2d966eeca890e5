// The tests of this process run on a private X display with a window manager and a tray host.

#include "tests/common/X11Environment.h"

namespace {

[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(
    new testenv::X11Environment({.windowManager = true, .trayHost = true}));

}  // namespace
