#include "agent/StartupSteps.h"

// The skin manager is not part of this build yet: the skin name has no reader.
void SetSkinName(const QString&) {}
