#include "agent/StartupSteps.h"

// The skin manager and the version comparison are not part of this build yet: the skin name
// has no reader, and no update is ever found.
void SetSkinName(const QString&) {}

bool CheckForUpdate() {
    return false;
}
