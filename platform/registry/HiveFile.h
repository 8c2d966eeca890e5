#pragma once

#include <functional>

#include "platform/registry/RegistryHive.h"

namespace platform {

using LSTATUS = long;

inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_BADDB = 1009;  // the hive file cannot be parsed
inline constexpr LSTATUS ERROR_CANTREAD = 1012;
inline constexpr LSTATUS ERROR_CANTWRITE = 1013;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;

// The current user's hive file: $XDG_CONFIG_HOME/orvelle/registry/HKEY_CURRENT_USER.reg.
QString hiveFilePath();

// Reads the hive as it is now (through a link, where the link leads). A missing file is an
// empty hive; one that is not a regular file, or that its mode keeps from its owner, gives
// ERROR_CANTREAD. A file that cannot be parsed gives ERROR_BADDB and, when asked, the line that
// is wrong.
LSTATUS readHiveFile(RegistryHive& hive, RegFileError* error = nullptr);

// Read-modify-write under an exclusive lock: the change sees the current hive, and when it
// succeeds and changed something the file is replaced atomically. A hive that cannot be
// parsed is left as it is and the change is not made. A changed hive whose text would not read
// back as the same tree (a name or a depth the file cannot hold) is not written:
// ERROR_INVALID_PARAMETER. A hive that may not be written (a folder, read-only by its mode or
// its folder's, immutable) gives ERROR_ACCESS_DENIED and stays as it is; one that is a link is
// replaced at the file it leads to, in that file's folder, and stays a link.
LSTATUS modifyHiveFile(const std::function<LSTATUS(RegistryHive&)>& change);

// Why the hive cannot be read as it is now (a folder, unreadable, not parsable), in words for
// a log line; empty when it can, or when there is none yet.
QString hiveProblem();
// Why a change could not be written (see modifyHiveFile); empty when it could.
QString hiveWriteProblem();

// Makes what was written so far durable.
LSTATUS flushHiveFile();

}  // namespace platform
