#pragma once

#include <string>

#include "platform/files/UniqueFd.h"

namespace devserver {

// A TCP socket listening on `address` (a name or a numeric address) and `port`, 0 for a free one.
// Without SO_REUSEPORT, which httplib would set: a port that another server listens on is
// refused, rather than shared with it request by request. Invalid, with a message, on failure.
platform::UniqueFd listenOn(const std::string& address, int port, std::string& error);

// The port a socket is bound to; 0 when it cannot tell.
int boundPort(int socket);

}  // namespace devserver
