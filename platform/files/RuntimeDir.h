#pragma once

#include <sys/types.h>

#include <QString>

namespace platform {

// The per-user folder for locks, the atom table and IPC sockets: $XDG_RUNTIME_DIR/orvelle, or
// /tmp/orvelle-<uid> when $XDG_RUNTIME_DIR is unset or not an absolute path. Created with mode
// 0700 on first use. Empty when the folder cannot be made or is not safe to use (see
// prepareRuntimeFolder), so callers fail instead of sharing a folder with another user.
// A $XDG_RUNTIME_DIR that is set but does not exist gives empty, not the fallback: the session
// is broken, and a second folder would split one user's processes in two.
// Read from the environment at every call, like the XDG base directories.
QString runtimeFolder();

// Creates `path` (not its parents) with mode 0700 when it is missing, then accepts it only
// when it is a real folder (not a symbolic link) owned by `uid` that neither the group nor
// others can write. Nothing is changed on a folder that is refused.
bool prepareRuntimeFolder(const QString& path, uid_t uid);

}  // namespace platform
