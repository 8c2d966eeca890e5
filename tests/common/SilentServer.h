#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <stdexcept>
#include <string>

#include "platform/files/UniqueFd.h"

namespace testenv {

// A listening socket on the IPv4 address `host` (127.0.0.1 unless named) and a free port,
// which `port` receives; or on `port` itself when it is not 0 (a server that comes back where
// it was). It belongs to the calling thread's network namespace.
inline platform::UniqueFd listenOnLoopback(int& port, const char* host = "127.0.0.1") {
    platform::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    socklen_t length = sizeof address;
    const int reuse = 1;
    if (socket.valid())
        ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    if (!socket.valid() || ::inet_pton(AF_INET, host, &address.sin_addr) != 1 ||
        ::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket.get(), 64) != 0 ||
        ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error(std::string("cannot listen on ") + host);
    }
    port = ntohs(address.sin_port);
    return socket;
}

// A server on 127.0.0.1 that takes every connection and never answers: the kernel completes
// the connection and keeps the request, and nobody ever reads it.
class SilentServer {
public:
    SilentServer() : m_socket(listenOnLoopback(m_port)) {}

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    int m_port = 0;
    platform::UniqueFd m_socket;
};

}  // namespace testenv
