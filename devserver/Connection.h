#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "devserver/Transport.h"

namespace devserver {

// What one client may take of the server. The head's bounds keep a connection's memory small
// (httplib bounds a line, not how many); the deadlines free its thread from a client that
// dawdles.
struct ConnectionLimits {
    std::chrono::milliseconds idleTimeout{1000};  // for the first byte of a request
    std::chrono::milliseconds headTimeout{5000};  // for the TLS handshake, and for a whole head
    std::chrono::milliseconds ioTimeout{5000};    // for each wait while a body or an answer moves
    std::chrono::milliseconds lingerTime{1000};   // reading on after the last answer
    size_t headBytes = 64 * 1024;
    size_t headerLines = 100;
    size_t bodyBytes = 2 << 20;  // all that one request's body may read, chunk framing included
    size_t requestsPerConnection = 5;
};

// One accepted connection as httplib's server reads and writes it. Each request's head is read
// here first, within the limits, so that httplib only ever parses a head that is complete and
// small; the body and the answer then pass through with a deadline for every wait.
class Connection final : public httplib::Stream {
public:
    enum class Head { Complete, Ended, TimedOut, RequestLineTooLong, TooLarge };

    // `stopping` says that the server stops: waiting for a request, or draining, ends then.
    Connection(std::unique_ptr<Transport> transport, const ConnectionLimits& limits,
               std::function<bool()> stopping);
    ~Connection() override;

    bool handshake();
    // Reads the next request's head. Ended: the client closed, stayed silent, or the server stops.
    Head readHead();
    // The request line read so far (for the record of a refusal); empty before its end.
    std::string_view requestLine() const;
    // Sends a whole answer of our own and closes.
    void refuse(const std::string& answer);
    // Says that no more comes, and lets the client's further bytes drain for a while.
    void close();

    // Whether the client has closed its end or reset the connection; for an answer that waits.
    bool clientHasLeft() const { return !peerIsAlive(); }
    // Whether httplib tried to read the current request past the body limit.
    bool isOverBodyLimit() const { return m_overBodyLimit; }
    // The connection that the calling thread serves (httplib's handlers run on it), or null.
    static const Connection* ofThisThread();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* data, size_t size) override;
    ssize_t write(const char* data, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_transport->socket(); }

private:
    using Clock = std::chrono::steady_clock;

    bool waitFor(short events, Clock::time_point deadline, bool watchStopping) const;
    // Repeats `step` until it moves bytes, ends or fails, waiting in between until `deadline`.
    template <typename Step>
    IoResult drive(Step&& step, Clock::time_point deadline, bool watchStopping) const;
    ssize_t receive(char* data, size_t size, Clock::time_point deadline, bool watchStopping);
    bool peerIsAlive() const;

    std::unique_ptr<Transport> m_transport;
    ConnectionLimits m_limits;
    std::function<bool()> m_stopping;
    std::string m_buffer;  // bytes received and not yet read by httplib
    size_t m_offset = 0;
    size_t m_requestBytesLeft = 0;  // what the current request may still read
    bool m_overBodyLimit = false;
};

}  // namespace devserver
