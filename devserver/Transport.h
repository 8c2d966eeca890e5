#pragma once

#include <openssl/ssl.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>

#include "platform/files/UniqueFd.h"

namespace devserver {

// What one non-blocking step moved: bytes > 0 moved; otherwise, with waitFor set (POLLIN or
// POLLOUT), nothing yet: wait for that and try again; bytes == 0 without it: the stream ended;
// bytes < 0 without it: it failed.
struct IoResult {
    ssize_t bytes = -1;
    short waitFor = 0;
};

// An accepted connection's bytes, in the clear or through TLS, on a non-blocking socket that it
// owns. It never waits: the caller polls the socket for what a step asks.
class Transport {
public:
    explicit Transport(platform::UniqueFd socket) : m_socket(std::move(socket)) {}
    virtual ~Transport() = default;
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    int socket() const { return m_socket.get(); }

    // The TLS handshake; bytes 1 once it is done.
    virtual IoResult handshake() { return {1, 0}; }
    virtual IoResult receive(char* data, size_t size) = 0;
    virtual IoResult send(const char* data, size_t size) = 0;
    // Bytes already received and decrypted, which the socket no longer shows.
    virtual bool hasPending() const { return false; }
    // Tells the client that no more bytes come (TLS close_notify, then FIN).
    virtual void closeWriting();

    // Plain HTTP on `socket`; null when the socket cannot be made non-blocking.
    static std::unique_ptr<Transport> plain(platform::UniqueFd socket);
    // TLS with `context` on `socket`; null when OpenSSL cannot set the connection up.
    static std::unique_ptr<Transport> tls(SSL_CTX* context, platform::UniqueFd socket);

protected:
    platform::UniqueFd m_socket;
};

}  // namespace devserver
