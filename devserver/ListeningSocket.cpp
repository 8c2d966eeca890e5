#include "devserver/ListeningSocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace devserver {

namespace {

std::string describe(const std::string& address, int port) {
    return "cannot listen on " + address + " port " + std::to_string(port);
}

}  // namespace

platform::UniqueFd listenOn(const std::string& address, int port, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int failure = ::getaddrinfo(address.c_str(), service.c_str(), &hints, &found)) {
        error = describe(address, port) + ": " + ::gai_strerror(failure);
        return {};
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
    int lastError = EADDRNOTAVAIL;
    for (const addrinfo* candidate = found; candidate; candidate = candidate->ai_next) {
        platform::UniqueFd socket(::socket(
            candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC, candidate->ai_protocol));
        if (!socket.valid()) {
            lastError = errno;
            continue;
        }
        // SO_REUSEADDR only lets a restarted server bind past connections in TIME_WAIT.
        const int yes = 1;
        ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Replies go out as they are written, as web servers send them: without it a reply's
        // head and body meet the client's delayed acknowledgement on a kept-alive connection
        // and wait 40 ms. Accepted connections inherit it.
        ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        if (::bind(socket.get(), candidate->ai_addr, candidate->ai_addrlen) == 0 &&
            ::listen(socket.get(), SOMAXCONN) == 0) {
            return socket;
        }
        lastError = errno;
    }
    error = describe(address, port) + ": " +
            (lastError == EADDRINUSE ? "the port is in use (is another server running there?)"
                                     : std::strerror(lastError));
    return {};
}

int boundPort(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

}  // namespace devserver
