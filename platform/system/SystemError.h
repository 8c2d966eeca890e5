#pragma once

#include <QString>
#include <cerrno>
#include <cstring>

namespace platform {

// The C library's text for an errno value, for messages and log lines.
inline QString systemErrorText(int error = errno) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace platform
