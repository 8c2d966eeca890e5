#include "ui/wnd/WindowSystem.h"

#include <QGuiApplication>

namespace Ux {

namespace {

std::optional<WindowSystemAbilities>& Override() {
    static std::optional<WindowSystemAbilities> abilities;
    return abilities;
}

}  // namespace

const WindowSystemAbilities& WindowSystem() {
    if (Override())
        return *Override();
    static const WindowSystemAbilities wayland{false, false, false};
    static const WindowSystemAbilities others{};
    // Qt names its Wayland platforms "wayland", "wayland-egl", "wayland-brcm", ...
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ? wayland : others;
}

void OverrideWindowSystem(std::optional<WindowSystemAbilities> abilities) {
    Override() = abilities;
}

}  // namespace Ux
