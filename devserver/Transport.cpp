#include "devserver/Transport.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace devserver {

namespace {

using SslPointer = std::unique_ptr<SSL, decltype(&SSL_free)>;

bool makeNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

IoResult socketResult(ssize_t moved, short waitFor) {
    if (moved >= 0)
        return {moved, 0};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return {0, waitFor};
    return {-1, 0};
}

class PlainTransport final : public Transport {
public:
    using Transport::Transport;

    IoResult receive(char* data, size_t size) override {
        return socketResult(::recv(socket(), data, size, 0), POLLIN);
    }
    IoResult send(const char* data, size_t size) override {
        return socketResult(::send(socket(), data, size, MSG_NOSIGNAL), POLLOUT);
    }
};

class TlsTransport final : public Transport {
public:
    TlsTransport(SslPointer ssl, platform::UniqueFd socket)
        : Transport(std::move(socket)), m_ssl(std::move(ssl)) {}

    IoResult handshake() override {
        ERR_clear_error();
        const int done = SSL_accept(m_ssl.get());
        return done == 1 ? IoResult{1, 0} : failure(done);
    }
    IoResult receive(char* data, size_t size) override {
        ERR_clear_error();
        const int got = SSL_read(m_ssl.get(), data, int(std::min<size_t>(size, 1 << 30)));
        if (got > 0)
            return {got, 0};
        if (SSL_get_error(m_ssl.get(), got) == SSL_ERROR_ZERO_RETURN)
            return {0, 0};
        return failure(got);
    }
    IoResult send(const char* data, size_t size) override {
        ERR_clear_error();
        const int sent = SSL_write(m_ssl.get(), data, int(std::min<size_t>(size, 1 << 30)));
        return sent > 0 ? IoResult{sent, 0} : failure(sent);
    }
    bool hasPending() const override { return SSL_pending(m_ssl.get()) > 0; }
    void closeWriting() override {
        // One close_notify without waiting for the client's; the socket closes anyway.
        ERR_clear_error();
        SSL_shutdown(m_ssl.get());
        Transport::closeWriting();
    }

private:
    IoResult failure(int returned) const {
        switch (SSL_get_error(m_ssl.get(), returned)) {
            case SSL_ERROR_WANT_READ:
                return {0, POLLIN};
            case SSL_ERROR_WANT_WRITE:
                return {0, POLLOUT};
            default:
                return {-1, 0};
        }
    }

    SslPointer m_ssl;
};

}  // namespace

void Transport::closeWriting() {
    ::shutdown(socket(), SHUT_WR);
}

std::unique_ptr<Transport> Transport::plain(platform::UniqueFd socket) {
    if (!makeNonBlocking(socket.get()))
        return nullptr;
    return std::make_unique<PlainTransport>(std::move(socket));
}

std::unique_ptr<Transport> Transport::tls(SSL_CTX* context, platform::UniqueFd socket) {
    if (!context || !makeNonBlocking(socket.get()))
        return nullptr;
    SslPointer ssl(SSL_new(context), &SSL_free);
    if (!ssl || SSL_set_fd(ssl.get(), socket.get()) != 1)
        return nullptr;
    SSL_set_mode(ssl.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return std::make_unique<TlsTransport>(std::move(ssl), std::move(socket));
}

}  // namespace devserver
