#pragma once

#include <optional>

namespace Ux {

// What the window system lets a program do with its own top-level windows. X11 lets it do all
// of it. Wayland's xdg-shell none of it: a client cannot put a window at a place of its choice,
// a window's mask limits where it takes input but clips nothing on the screen, the window's
// opacity is not the client's to set, and a window that maps may ask for the focus, which the
// client must then not do.
//
// Through Xwayland a client still places its windows, but the compositor's window manager may
// not leave a managed one where it was put (sway centres every one): only a window that
// bypasses the manager stays where the client puts it.
struct WindowSystemAbilities {
    bool placesWindows = true;
    bool shapesWindows = true;
    bool setsOpacity = true;
    bool managerKeepsPlaces = true;
};

// The abilities of the platform the application runs on.
const WindowSystemAbilities& WindowSystem();
// For tests: the abilities to answer instead, or std::nullopt for the platform's again.
void OverrideWindowSystem(std::optional<WindowSystemAbilities> abilities);

}  // namespace Ux
