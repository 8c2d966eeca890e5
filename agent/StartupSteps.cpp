#include "agent/StartupSteps.h"

// A stand-in until the skin manager exists: nothing reads the skin name yet.
void SetSkinName(const QString&) {}
