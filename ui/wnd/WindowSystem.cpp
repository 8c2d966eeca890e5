#include "ui/wnd/WindowSystem.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "ui/wnd/X11Connection.h"

namespace Ux {

namespace {

std::optional<WindowSystemAbilities>& Override() {
    static std::optional<WindowSystemAbilities> abilities;
    return abilities;
}

// Xwayland from 23.1 on announces itself with an extension of its name; before, an X server
// reached from within a Wayland session is taken for it, as that is the one a session offers.
bool OnXwayland() {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return false;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    static constexpr char kName[] = "XWAYLAND";
    std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(
            connection, xcb_query_extension(connection, sizeof kName - 1, kName), nullptr),
        &std::free);
    return reply && reply->present;
}

}  // namespace

const WindowSystemAbilities& WindowSystem() {
    if (Override())
        return *Override();
    static const WindowSystemAbilities wayland{false, false, false};
    static const WindowSystemAbilities others{};
    // Qt names its Wayland platforms "wayland", "wayland-egl", "wayland-brcm", ...
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return wayland;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        static const WindowSystemAbilities xwayland{.managerKeepsPlaces = false};
        static const bool onXwayland = OnXwayland();
        return onXwayland ? xwayland : others;
    }
    return others;
}

void OverrideWindowSystem(std::optional<WindowSystemAbilities> abilities) {
    Override() = abilities;
}

}  // namespace Ux
