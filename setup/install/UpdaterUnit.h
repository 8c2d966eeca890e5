#pragma once

#include <QString>

#include "setup/install/InstallLayout.h"

namespace setup {

// The user unit of the updater's task: it runs the updater in the installation folder, only
// when started, once at a time, and lets the setup program the updater starts outlive it.
// Empty when systemd could not run a program of that path: the agent then starts the updater
// itself.
QString updaterUnitText(const QString& updaterPath);

// Writes the unit file in place (atomically), or removes it when there can be none; false with
// errno when it cannot be written.
bool writeUpdaterUnit(const InstallLayout& layout);
void removeUpdaterUnit(const InstallLayout& layout);

// "systemctl --user daemon-reload" when a user manager runs on the session bus, so it sees the
// unit as it is now. Waits for it, a few seconds at most.
void reloadUserManager();

}  // namespace setup
