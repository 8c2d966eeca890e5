#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <cerrno>

namespace platform {

// Hands `bytes` to `write(data, size, offset)` (a write, pwrite or send) until all of them
// have gone, retrying after EINTR; false at the first failure or a call that takes nothing.
template <typename Write>
bool writeFully(const QByteArray& bytes, Write&& write) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(bytes.constData() + done, size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

}  // namespace platform
