/*
 * Opens a file, decides from the descriptor whether it is a regular one, and reads it to its end.
 * open reports its result in `status`, and `fd` is valid only with Status::Opened, which callers
 * must see before they call readAll.
 */
#include "devserver/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace devserver {

RegularFile RegularFile::open(const std::string& path, bool noFollow) {
    RegularFile file;
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0);
    file.fd.reset(::open(path.c_str(), flags));
    struct stat status {};
    if (!file.fd.valid() || ::fstat(file.fd.get(), &status) != 0) {
        // Saved at once, since closing the descriptor below could change errno.
        file.error = errno;
        // O_NOFOLLOW fails a link with ELOOP: there is something, just not a regular file.
        file.status = file.error == ENOENT || file.error == ENOTDIR ? Status::Missing
                      : file.error == ELOOP                         ? Status::NotRegular
                                                                    : Status::Failed;
        file.fd.reset();
        return file;
    }
    if (!S_ISREG(status.st_mode)) {
        file.status = Status::NotRegular;
        file.fd.reset();
        return file;
    }
    file.status = Status::Opened;
    // The size at the time of opening. readAll does not rely on it and reads until read returns 0.
    file.size = static_cast<size_t>(status.st_size);
    return file;
}

// Reads on from the descriptor's position, so a second call on the same object finds only what was
// added since. After a failure `bytes` keeps the part already read.
bool RegularFile::readAll(std::string& bytes, const std::string& path, std::string& message) const {
    bytes.clear();
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            message = path + ": " + std::strerror(errno);
            return false;
        }
        if (got == 0)
            return true;
        bytes.append(buffer.data(), size_t(got));
    }
}

}  // namespace devserver
