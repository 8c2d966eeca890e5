#pragma once

#include <sys/types.h>

#include <QString>

namespace platform {

// The per-user folder for locks, the atom table and IPC sockets: $XDG_RUNTIME_DIR/orvelle, or
// /tmp/orvelle-<uid> when $XDG_RUNTIME_DIR is unset or not an absolute path. Created with mode
// 0700 on first use. When that folder is not safe to use (see prepareRuntimeFolder: another
// user made it first, or it is open to others), it is left alone and the member's own
// replacement is used instead, replacementRuntimeFolder(), which every process of the member
// finds alike, so the locks in it still hold. Empty when neither can be made.
// A $XDG_RUNTIME_DIR that is set but does not exist gives empty, not a replacement: the session
// is broken, and a second folder would split one user's processes in two.
// Read from the environment at every call, like the XDG base directories.
QString runtimeFolder();

// $XDG_CACHE_HOME/orvelle/runtime-<host name>: below the member's home, where no other user can
// make it first; the host's name keeps machines that share a home apart.
QString replacementRuntimeFolder();

// Creates `path` (not its parents) with mode 0700 when it is missing, then accepts it only
// when it is a real folder (not a symbolic link) owned by `uid` with mode 0700. Nothing is
// changed on a folder that is refused.
bool prepareRuntimeFolder(const QString& path, uid_t uid);

}  // namespace platform
