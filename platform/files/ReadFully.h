#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>

namespace platform {

// Reads `size` bytes at `offset` with pread, retrying after EINTR and short reads. The number
// read, less than `size` only at the end of the file; -1 on a failure. pread leaves the
// descriptor's position alone, so a descriptor others share reads the same.
inline qsizetype readFully(int fd, char* data, qsizetype size, off_t offset) {
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size_t(size - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

}  // namespace platform
