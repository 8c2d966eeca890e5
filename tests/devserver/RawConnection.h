#pragma once

#include <chrono>
#include <string>

namespace testenv {

// A TCP connection to 127.0.0.1 that sends whatever bytes a test gives it, for requests that no
// HTTP client would send.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool isConnected() const { return m_fd >= 0; }
    bool send(const std::string& bytes);
    // Stops sending: the server sees the end of the stream.
    void finishSending();
    // What arrives until a whole header block ("\r\n\r\n") is there, the server closes the
    // connection, or the time is up.
    std::string receiveHead(std::chrono::milliseconds limit);
    // Sends `bytes` over and over, as a client that never ends its request, and reads meanwhile:
    // what arrived once a whole header block is there, the server has closed the connection,
    // `limit` bytes have gone (then it waits for the rest of the time), or the time is up.
    // `sent` counts the bytes that went; with a `limit` of 0 nothing is sent.
    std::string floodUntilAnswered(const std::string& bytes, size_t limit,
                                   std::chrono::milliseconds time, size_t& sent);

private:
    int m_fd = -1;
};

}  // namespace testenv
