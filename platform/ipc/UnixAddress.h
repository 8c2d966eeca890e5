#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <QByteArray>
#include <cstring>

namespace platform {

// The address of a Unix socket file; false when the path is empty or too long for sun_path
// (it would be cut silently and name another file).
inline bool unixAddress(const QByteArray& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

}  // namespace platform
