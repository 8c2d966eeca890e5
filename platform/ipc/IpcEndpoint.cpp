#include "platform/ipc/IpcEndpoint.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/files/RuntimeDir.h"
#include "platform/files/WriteFully.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcFrame.h"
#include "platform/ipc/UnixAddress.h"

namespace platform {

namespace {

// The endpoints of this process, so that a send to a window of the sender's own thread runs
// the handler directly instead of waiting for a socket that only this thread could serve.
std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<WindowHandle, IpcEndpoint*>& registry() {
    static std::map<WindowHandle, IpcEndpoint*> endpoints;
    return endpoints;
}

WindowHandle randomHandle() {
    for (;;) {
        const WindowHandle handle = QRandomGenerator::system()->generate();
        if (handle != kNoWindow && handle != kBroadcastWindow && handle != 0xFFFFFFFFu)
            return handle;
    }
}

bool sendAll(int fd, const QByteArray& bytes) {
    return writeFully(bytes, [fd](const char* data, size_t size, qsizetype) {
        return ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    });
}

}  // namespace

bool isPeerAllowed(uid_t peerUid, uid_t ownUid) {
    return peerUid == ownUid;
}

bool peerUserId(int socket, uid_t& uid) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return false;
    uid = credentials.uid;
    return true;
}

// One accepted connection: reads frames, hands them to the endpoint and writes the answers.
class IpcEndpoint::Connection : public QObject {
public:
    Connection(IpcEndpoint* endpoint, UniqueFd socket)
        : QObject(endpoint),
          m_endpoint(endpoint),
          m_socket(std::move(socket)),
          m_notifier(m_socket.get(), QSocketNotifier::Read) {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, this, [this] { serve(); });
        m_idle.setSingleShot(true);
        QObject::connect(&m_idle, &QTimer::timeout, this, [this] { close(); });
        m_idle.start(endpoint->m_idleTimeoutMs);
        m_lastActivity = ++endpoint->m_activityClock;
    }

    bool closed() const { return !m_socket.valid(); }
    // Waiting for its next frame rather than running a handler.
    bool idle() const { return !closed() && m_handling == 0; }
    // Larger for a connection that delivered a frame, or was accepted, more recently.
    quint64 lastActivity() const { return m_lastActivity; }

    void close() {
        m_notifier.setEnabled(false);
        m_idle.stop();
        m_socket.reset();
        deleteLater();
    }

private:
    void serve() {
        QPointer<Connection> self(this);
        m_notifier.setEnabled(false);  // a handler's nested event loop must not re-enter us
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::recv(m_socket.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n <= 0) {  // the peer is gone; a frame it left unfinished is dropped
                close();
                return;
            }
            m_reader.append(buffer, n);
            if (!handleFrames(self))
                return;
        }
        m_notifier.setEnabled(true);
    }

    // False when the connection ended (closed here, or destroyed by a handler).
    bool handleFrames(const QPointer<Connection>& self) {
        Frame frame;
        for (;;) {
            switch (m_reader.next(frame)) {
                case FrameReader::Status::NeedMore:
                    return true;
                case FrameReader::Status::Malformed:
                    close();
                    return false;
                case FrameReader::Status::Ready:
                    break;
            }
            m_idle.start(m_endpoint->m_idleTimeoutMs);
            m_lastActivity = ++m_endpoint->m_activityClock;
            ++m_handling;
            const bool goOn = handle(frame, self);
            if (!self)
                return false;
            --m_handling;
            if (!goOn)
                return false;
        }
    }

    bool handle(const Frame& frame, const QPointer<Connection>& self) {
        QPointer<IpcEndpoint> endpoint(m_endpoint);
        qint64 result = 0;
        switch (frame.kind) {
            case FrameKind::Post:
                endpoint->dispatchMessage(frame.message);
                return self && !closed();
            case FrameKind::Send:
                result = endpoint->dispatchMessage(frame.message);
                break;
            case FrameKind::CopyData:
                result = endpoint->dispatchCopyData(frame.copyData);
                break;
            case FrameKind::Query:
                if (!sendAll(m_socket.get(), encodeInfoFrame({endpoint->m_handle, ::getpid(),
                                                              endpoint->m_className}))) {
                    close();
                    return false;
                }
                return true;
            case FrameKind::Reply:
            case FrameKind::Info:  // answers travel the other way only
                close();
                return false;
        }
        if (!self || closed())
            return false;
        if (!sendAll(m_socket.get(), encodeReplyFrame(result))) {
            close();
            return false;
        }
        return true;
    }

    IpcEndpoint* m_endpoint;
    UniqueFd m_socket;
    QSocketNotifier m_notifier;
    QTimer m_idle;
    FrameReader m_reader;
    quint64 m_lastActivity = 0;
    int m_handling = 0;  // handlers of this connection's frames now running (nested loops)
};

IpcEndpoint::IpcEndpoint(const QString& className, QObject* parent)
    : QObject(parent), m_className(className) {
    if (!listen())
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_socket.get(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this,
                     [this] { acceptConnections(); });
    std::lock_guard lock(registryMutex());
    registry()[m_handle] = this;
}

IpcEndpoint::~IpcEndpoint() {
    if (m_handle != kNoWindow) {
        std::lock_guard lock(registryMutex());
        registry().erase(m_handle);
    }
    // Remove our socket file only: a sender may already have removed it after we stopped
    // listening, and another endpoint may have taken the name since.
    m_notifier.reset();
    m_socket.reset();
    if (!m_socketPath.isEmpty()) {
        const QByteArray path = QFile::encodeName(m_socketPath);
        struct stat info {};
        if (::lstat(path.constData(), &info) == 0 && info.st_ino == m_socketInode)
            ::unlink(path.constData());
    }
}

IpcEndpoint* IpcEndpoint::findOnCurrentThread(WindowHandle handle) {
    std::lock_guard lock(registryMutex());
    const auto it = registry().find(handle);
    if (it == registry().end() || it->second->thread() != QThread::currentThread())
        return nullptr;
    return it->second;
}

bool IpcEndpoint::listen() {
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return false;
    m_socket.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!m_socket.valid())
        return false;

    // Bound and listening under a private name first, published under the handle's name after.
    static std::atomic<unsigned> counter{0};
    const QByteArray temporary = QFile::encodeName(
        folder + QStringLiteral("/.bind-%1-%2.sock").arg(::getpid()).arg(counter++));
    sockaddr_un address;
    if (!unixAddress(temporary, address))
        return false;
    ::unlink(temporary.constData());
    if (::bind(m_socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    if (::chmod(temporary.constData(), 0600) != 0 ||
        ::listen(m_socket.get(), kMaxConnections) != 0) {
        ::unlink(temporary.constData());
        return false;
    }

    for (int attempt = 0; attempt < 100; ++attempt) {
        const WindowHandle handle = randomHandle();
        const QString path = endpointSocketPath(handle);
        const QByteArray native = QFile::encodeName(path);
        sockaddr_un published;
        if (!unixAddress(native, published))
            break;
        if (::link(temporary.constData(), native.constData()) != 0) {
            if (errno != EEXIST)
                break;
            // A handle in use, or the file of a dead endpoint, which the probe removes.
            if (isEndpointAlive(handle) || ::link(temporary.constData(), native.constData()) != 0)
                continue;
        }
        struct stat info {};
        if (::lstat(native.constData(), &info) != 0)
            break;
        ::unlink(temporary.constData());
        m_handle = handle;
        m_socketPath = path;
        m_socketInode = info.st_ino;
        return true;
    }
    ::unlink(temporary.constData());
    m_socket.reset();
    return false;
}

void IpcEndpoint::acceptConnections() {
    const uid_t ownUid = ::getuid();
    for (;;) {
        UniqueFd client(::accept4(m_socket.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!client.valid()) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;  // EAGAIN: all accepted; anything else: try again at the next wake-up
        }
        uid_t peer = 0;
        if (!peerUserId(client.get(), peer) || !isPeerAllowed(peer, ownUid))
            continue;
        if (connectionCount() >= kMaxConnections && !closeOldestIdleConnection())
            continue;
        new Connection(this, std::move(client));  // owned by this endpoint as its child
    }
}

int IpcEndpoint::connectionCount() const {
    int count = 0;
    for (QObject* child : children()) {
        if (auto* connection = dynamic_cast<Connection*>(child);
            connection && !connection->closed())
            ++count;
    }
    return count;
}

// Idle or half-sent connections must not lock out a sender: when every slot is taken, the one
// that has waited longest since its last frame makes room. A connection whose handler runs
// is never chosen.
bool IpcEndpoint::closeOldestIdleConnection() {
    Connection* oldest = nullptr;
    for (QObject* child : children()) {
        auto* connection = dynamic_cast<Connection*>(child);
        if (connection && connection->idle() &&
            (!oldest || connection->lastActivity() < oldest->lastActivity()))
            oldest = connection;
    }
    if (!oldest)
        return false;
    oldest->close();
    return true;
}

// The handler runs from a copy: it may destroy the endpoint, and with it the original.
qint64 IpcEndpoint::dispatchMessage(const IpcMessage& message) {
    const MessageHandler handler = m_messageHandler;
    return handler ? handler(message) : 0;
}

qint64 IpcEndpoint::dispatchCopyData(const CopyData& copyData) {
    const CopyDataHandler handler = m_copyDataHandler;
    return handler ? handler(copyData) : 0;
}

}  // namespace platform
