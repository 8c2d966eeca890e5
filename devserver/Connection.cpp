/*
 * Carries one client's bytes between a transport and httplib, with a deadline on each wait. The
 * owner calls handshake() where the transport needs one, then readHead() for a request; httplib
 * afterwards takes the same head and the body through read() and answers through write(). Bytes
 * received too early stay in m_buffer, where m_offset marks how far httplib has read. receive(),
 * write() and handshake() go through drive(), which repeats a transport step and sleeps in
 * waitFor() between tries.
 */
#include "devserver/Connection.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "devserver/RequestHead.h"

namespace devserver {

namespace {

// How often a wait that the server's stop may end looks at it.
constexpr std::chrono::milliseconds kStopCheck{100};
constexpr size_t kChunk = 16 * 1024;

// Set by the constructor and cleared by the destructor, so both must run on the serving thread,
// and a thread can have one connection at a time.
thread_local const Connection* currentConnection = nullptr;

// On failure ip and port keep the values the caller gave them.
void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(fd, generic, &length) : ::getsockname(fd, generic, &length)) != 0)
        return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(generic, length, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

}  // namespace

Connection::Connection(std::unique_ptr<Transport> transport, const ConnectionLimits& limits,
                       std::function<bool()> stopping)
    : m_transport(std::move(transport)), m_limits(limits), m_stopping(std::move(stopping)) {
    currentConnection = this;
}

Connection::~Connection() {
    currentConnection = nullptr;
}

const Connection* Connection::ofThisThread() {
    return currentConnection;
}

bool Connection::waitFor(short events, Clock::time_point deadline, bool watchStopping) const {
    for (;;) {
        // Rounded up, so that a remaining 0.4 ms waits 1 ms instead of counting as expired.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || (watchStopping && m_stopping()))
            return false;
        // Short slices let a stop be noticed within about 100 ms even when the deadline is seconds
        // away.
        if (watchStopping)
            left = std::min(left, kStopCheck);
        pollfd waiting{socket(), events, 0};
        const int ready = ::poll(&waiting, 1, int(left.count()));
        if (ready > 0)
            return true;
        // A signal or the end of a slice goes round again, with the time left computed anew from
        // the fixed deadline.
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

template <typename Step>
IoResult Connection::drive(Step&& step, Clock::time_point deadline, bool watchStopping) const {
    for (;;) {
        const IoResult result = step();
        // The step itself names the events to wait for, since a TLS read may need the socket
        // writable and a write may need it readable. Zero means the result is final.
        if (!result.waitFor)
            return result;
        if (!waitFor(result.waitFor, deadline, watchStopping))
            return {-1, 0};
    }
}

ssize_t Connection::receive(char* data, size_t size, Clock::time_point deadline,
                            bool watchStopping) {
    return drive([&] { return m_transport->receive(data, size); }, deadline, watchStopping).bytes;
}

bool Connection::handshake() {
    const auto deadline = Clock::now() + m_limits.headTimeout;
    return drive([this] { return m_transport->handshake(); }, deadline, true).bytes > 0;
}

Connection::Head Connection::readHead() {
    // Drops what httplib has read but keeps the rest, which may be the start of the next request
    // sent ahead.
    m_buffer.erase(0, m_offset);
    m_offset = 0;
    m_overBodyLimit = false;
    RequestHead head(m_limits.headBytes, m_limits.headerLines);
    const auto start = Clock::now();
    std::array<char, kChunk> chunk;
    for (;;) {
        switch (head.scan(m_buffer)) {
            case RequestHead::State::Complete:
                // httplib reads the head again through read(), so its length is added to the
                // allowance: a 300-byte head with the default limit allows 2097152 + 300 bytes.
                m_requestBytesLeft = head.length() + m_limits.bodyBytes;
                return Head::Complete;
            case RequestHead::State::RequestLineTooLong:
                return Head::RequestLineTooLong;
            case RequestHead::State::TooLarge:
                return Head::TooLarge;
            case RequestHead::State::Incomplete:
                break;
        }
        // A connection that says nothing ends quietly; one that stops halfway is told.
        const bool silent = m_buffer.empty();
        // Both deadlines count from the start of the call, so a client sending byte by byte gains
        // no time. With the defaults, a first byte after 900 ms leaves 4100 ms for the rest of the
        // head.
        const auto deadline = start + (silent ? m_limits.idleTimeout : m_limits.headTimeout);
        const ssize_t got = receive(chunk.data(), chunk.size(), deadline, true);
        if (got > 0) {
            m_buffer.append(chunk.data(), size_t(got));
            continue;
        }
        // A negative result also stands for a failure or a server stop; only a passed deadline
        // with the server still running counts as a timeout.
        const bool timedOut = got < 0 && Clock::now() >= deadline && !m_stopping();
        return timedOut && !silent ? Head::TimedOut : Head::Ended;
    }
}

std::string_view Connection::requestLine() const {
    const std::string_view pending = std::string_view(m_buffer).substr(m_offset);
    const size_t end = pending.find('\n');
    if (end == std::string_view::npos)
        return {};
    std::string_view line = pending.substr(0, end);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

void Connection::refuse(const std::string& answer) {
    write(answer.data(), answer.size());
    close();
}

void Connection::close() {
    m_transport->closeWriting();
    // Closing with unread bytes resets the connection, which can destroy the answer before the
    // client has read it; so the client's further bytes drain for a while.
    const auto end = Clock::now() + m_limits.lingerTime;
    std::array<char, kChunk> sink;
    while (receive(sink.data(), sink.size(), end, true) > 0) {
    }
}

bool Connection::is_readable() const {
    // Bytes already in the buffer or held by the transport do not show up in poll(), so they are
    // checked first; otherwise the wait could time out with data at hand.
    return m_offset < m_buffer.size() || m_transport->hasPending() ||
           waitFor(POLLIN, Clock::now() + m_limits.ioTimeout, false);
}

bool Connection::peerIsAlive() const {
    // As httplib's own stream: a client that has closed its end gets no answer.
    pollfd waiting{socket(), POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0)
        return true;
    char byte;
    // Peeking leaves the byte for the real read. A result of 0 means that the client closed its
    // end, while "would block" means that it is still there.
    const ssize_t peeked = ::recv(socket(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked > 0 || (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

bool Connection::is_writable() const {
    return waitFor(POLLOUT, Clock::now() + m_limits.ioTimeout, false) && peerIsAlive();
}

ssize_t Connection::read(char* data, size_t size) {
    // The flag lets the caller tell an exhausted allowance from an ordinary read error, as both
    // give -1.
    if (m_requestBytesLeft == 0) {
        m_overBodyLimit = true;
        return -1;
    }
    size = std::min(size, m_requestBytesLeft);
    ssize_t got;
    // Buffered bytes go out before the socket is touched, which keeps the order. One call does not
    // mix the two: a request for 4096 bytes with 100 buffered returns 100.
    if (m_offset < m_buffer.size()) {
        got = ssize_t(std::min(size, m_buffer.size() - m_offset));
        std::memcpy(data, m_buffer.data() + m_offset, size_t(got));
        m_offset += size_t(got);
    } else {
        got = receive(data, size, Clock::now() + m_limits.ioTimeout, false);
    }
    if (got > 0)
        m_requestBytesLeft -= size_t(got);
    return got;
}

ssize_t Connection::write(const char* data, size_t size) {
    if (!peerIsAlive())
        return -1;
    size_t done = 0;
    while (done < size) {
        // A transport may take part of the data, so the loop sends the rest. The deadline is new
        // for each round: a long answer may take longer than ioTimeout as long as it keeps moving.
        // The caller gets the full size or -1, even if some bytes went out.
        const IoResult sent = drive([&] { return m_transport->send(data + done, size - done); },
                                    Clock::now() + m_limits.ioTimeout, false);
        if (sent.bytes <= 0)
            return -1;
        done += size_t(sent.bytes);
    }
    return ssize_t(size);
}

void Connection::get_remote_ip_and_port(std::string& ip, int& port) const {
    addressOf(socket(), true, ip, port);
}

void Connection::get_local_ip_and_port(std::string& ip, int& port) const {
    addressOf(socket(), false, ip, port);
}

}  // namespace devserver
