#pragma once

#include <string>

#include "platform/files/UniqueFd.h"

namespace devserver {

// A file of the data folder opened for reading. Only regular files are opened: the open does not
// block on a FIFO or a device in the file's place (O_NONBLOCK), and fstat on the descriptor
// decides, so what was checked is what is read.
struct RegularFile {
    enum class Status { Opened, Missing, NotRegular, Failed };

    Status status = Status::Failed;
    platform::UniqueFd fd;
    size_t size = 0;
    int error = 0;  // errno of a failed open or fstat

    // `noFollow` refuses a symbolic link in the last component (O_NOFOLLOW).
    static RegularFile open(const std::string& path, bool noFollow);

    // The whole file; false with a message naming `path` when it cannot be read.
    bool readAll(std::string& bytes, const std::string& path, std::string& message) const;
};

}  // namespace devserver
