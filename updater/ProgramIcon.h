#pragma once

#include <QIcon>

// The updater's icon: a download arrow on the progress bar's blue, in the sizes a window
// manager shows.
QIcon LoadProgramIcon();
