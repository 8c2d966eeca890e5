#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/files/UniqueFd.h"
#include "tests/common/SilentServer.h"

namespace testenv {

// One request from a client, head and body (by its Content-Length), or empty when the client
// went, went quiet for 2 s, or `stopping` was set.
inline std::string readHttpRequest(int client, const std::atomic<bool>& stopping) {
    std::string request;
    char buffer[4096];
    size_t wanted = std::string::npos;
    while (!stopping && request.size() < wanted) {
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, 2000) <= 0)
            return {};
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            return {};
        request.append(buffer, size_t(got));
        const size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos && wanted == std::string::npos) {
            const size_t length = request.find("Content-Length: ");
            wanted = end + 4 + (length < end ? std::stoul(request.substr(length + 16)) : 0);
        }
    }
    return request;
}

// Whether all of `bytes` went to the client.
inline bool sendAll(int client, const std::string& bytes) {
    return ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// A hand-made server on 127.0.0.1 (or the IPv4 address `host`) for replies no HTTP library
// would give: a thread of its own takes each connection and hands it to `serve`, one at a
// time, and closes it after.
class LoopbackAcceptor {
public:
    explicit LoopbackAcceptor(std::function<void(int client)> serve, const char* host = "127.0.0.1",
                              int port = 0)
        : m_host(host),
          m_serve(std::move(serve)),
          m_port(port),
          m_socket(listenOnLoopback(m_port, host)) {
        m_thread = std::thread([this] { run(); });
    }
    ~LoopbackAcceptor() {
        m_stopping = true;
        m_thread.join();
    }
    LoopbackAcceptor(const LoopbackAcceptor&) = delete;
    LoopbackAcceptor& operator=(const LoopbackAcceptor&) = delete;

    int port() const { return m_port; }
    std::string url() const { return "http://" + m_host + ':' + std::to_string(m_port); }

private:
    void run() {
        while (!m_stopping) {
            pollfd listening{m_socket.get(), POLLIN, 0};
            if (::poll(&listening, 1, 50) <= 0)
                continue;
            const platform::UniqueFd client(
                ::accept4(m_socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client.valid())
                m_serve(client.get());
        }
    }

    std::string m_host;
    std::function<void(int)> m_serve;
    int m_port = 0;
    platform::UniqueFd m_socket;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

}  // namespace testenv
