/*
 * Opens one loopback TCP connection in the constructor and closes it in the destructor, with a
 * descriptor of -1 standing for no connection in between. Plain sending blocks until the bytes are
 * handed over, while reading goes through a poll loop with a deadline. Waiting for a response head
 * is that same loop with a sending limit of 0.
 */
#include "tests/devserver/RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace testenv {

RawConnection::RawConnection(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

RawConnection::~RawConnection() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RawConnection::send(const std::string& bytes) {
    size_t sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would
        // end the whole test process.
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return m_fd >= 0;
}

void RawConnection::finishSending() {
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_WR);
}

std::string RawConnection::receiveHead(std::chrono::milliseconds limit) {
    size_t sent = 0;
    return floodUntilAnswered(std::string(), 0, limit, sent);
}

std::string RawConnection::floodUntilAnswered(const std::string& bytes, size_t limit,
                                              std::chrono::milliseconds time, size_t& sent) {
    std::string received;
    sent = 0;
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (m_fd >= 0 && received.find("\r\n\r\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // Once `limit` is reached only POLLIN is asked for, since a writable socket would
        // otherwise wake the loop without pause.
        pollfd waiting{m_fd, short(sent < limit ? POLLIN | POLLOUT : POLLIN), 0};
        if (::poll(&waiting, 1, int(left.count())) <= 0)
            break;
        if (waiting.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                break;
            received.append(buffer, size_t(n));
        } else if (waiting.revents & POLLOUT) {
            // Goes on where the last send stopped, so the stream stays whole lines.
            const size_t at = sent % bytes.size();
            // With 10 bytes and 23 sent, this starts at offset 3 and offers 7. The total can
            // therefore pass `limit` by part of one repetition. `bytes` must not be empty unless
            // `limit` is 0, because of the modulo.
            const ssize_t n =
                ::send(m_fd, bytes.data() + at, bytes.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN)
                break;
            sent += size_t(std::max<ssize_t>(n, 0));
        }
    }
    return received;
}

}  // namespace testenv
