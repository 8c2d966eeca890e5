#pragma once

#include "setup/install/InstallLayout.h"
#include "setup/install/SetupOutcome.h"

namespace setup {

// Removes the installation of the current user: the running agent ends, then the Run value,
// the updater's unit, the desktop entries and icons and the programs go. The member's settings
// and logs (the log folder inside the installation folder too) stay unless `removeSettings`;
// then the settings key and the suite's log files go too.
SetupOutcome uninstall(const InstallLayout& layout, bool removeSettings,
                       const SetupProgress& progress = {});

}  // namespace setup
