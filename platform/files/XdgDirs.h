#pragma once

#include <QString>

namespace platform {

// The XDG base directories of the current user, with their documented defaults.
// Read from the environment at every call, so a process (or test) that changes
// the environment sees its own folders.
QString configHome();
QString dataHome();
QString cacheHome();
QString stateHome();

// Creates the folder and its missing parents; the last component gets `mode`. On failure errno
// says why the last folder could not be made.
bool makeFolder(const QString& path, unsigned mode = 0700);

}  // namespace platform
