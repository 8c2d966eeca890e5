#include "agent/StartupSteps.h"

// Stand-ins: no skin manager and no update check in this build yet.
void SetSkinName(const QString&) {}

bool CheckForUpdate() {
    return false;
}
