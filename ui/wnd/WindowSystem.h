#pragma once

#include <optional>

namespace Ux {

// What the window system lets a program do with its own top-level windows. X11 lets it do all
// of it. Wayland's xdg-shell none of it: a client cannot put a window at a place of its choice,
// a window's mask limits where it takes input but clips nothing on the screen, the window's
// opacity is not the client's to set, and a window that maps may ask for the focus, which the
// client must then not do.
struct WindowSystemAbilities {
    bool placesWindows = true;
    bool shapesWindows = true;
    bool setsOpacity = true;
};

// The abilities of the platform the application runs on.
const WindowSystemAbilities& WindowSystem();
// For tests: the abilities to answer instead, or std::nullopt for the platform's again.
void OverrideWindowSystem(std::optional<WindowSystemAbilities> abilities);

}  // namespace Ux
