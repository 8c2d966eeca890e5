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

// Reads the hive as it is now. A missing file is an empty hive. A file that cannot be parsed
// gives ERROR_BADDB and, when asked, the line that is wrong.
LSTATUS readHiveFile(RegistryHive& hive, RegFileError* error = nullptr);

// Read-modify-write under an exclusive lock: the change sees the current hive, and when it
// succeeds and changed something the file is replaced atomically. A hive that cannot be
// parsed is left as it is and the change is not made. A changed hive whose text would not read
// back as the same tree (a name or a depth the file cannot hold) is not written:
// ERROR_INVALID_PARAMETER.
LSTATUS modifyHiveFile(const std::function<LSTATUS(RegistryHive&)>& change);

// Makes what was written so far durable.
LSTATUS flushHiveFile();

}  // namespace platform
