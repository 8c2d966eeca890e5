#pragma once

#include <sys/file.h>

#include <cerrno>

namespace platform {

// flock(fd, operation), taken again when a signal interrupts the wait. False with errno set
// when the lock cannot be had (EWOULDBLOCK for a held lock and LOCK_NB).
inline bool lockFile(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

}  // namespace platform
