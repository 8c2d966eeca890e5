#pragma once

#include <QString>

#include "platform/files/UniqueFd.h"

namespace platform {

// A named mutex shared by the processes of one user, for "only one instance runs":
// CreateMutex followed by a look at ERROR_ALREADY_EXISTS.
//
// The mutex is an exclusive flock on "mutex-<name>.lock" in the runtime folder
// (platform/files/RuntimeDir.h). The first process that creates it holds the lock for as long as
// the object lives, and the kernel drops the lock when that process dies, however it ends; a lock
// file left behind therefore never blocks a later start. A process that finds the lock held
// learns alreadyExisted() and holds nothing.
//
// Unlike a kernel mutex, a later creator that saw alreadyExisted() does not keep the name
// alive: once the holder ends, the next creator gets the mutex fresh.
//
// Names are compared exactly (case matters, as with kernel object names). The prefixes
// "Local\" and "Global\" are dropped, since the user's runtime folder is the only namespace.
// Every byte of the name outside [A-Za-z0-9_-] is written as %XX in the file name, and a name
// that would make the file name too long is replaced by its SHA-256.
class NamedMutex {
public:
    explicit NamedMutex(const QString& name);
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // The lock file could be opened (the runtime folder is usable). When false, neither
    // owned() nor alreadyExisted() is true.
    bool isValid() const { return m_file.valid(); }
    // This object holds the mutex.
    bool owned() const { return m_owned; }
    // Another live process (or another NamedMutex of this process) holds the mutex.
    bool alreadyExisted() const { return isValid() && !m_owned; }

    // The file name the name maps to, without the folder.
    static QString lockFileName(const QString& name);

private:
    UniqueFd m_file;
    bool m_owned = false;
};

}  // namespace platform
