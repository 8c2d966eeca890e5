/*
 * Sends messages to endpoints over their Unix sockets, with a fresh connection per request.
 * Messages and queries are encoded as a frame and passed to exchange, which connects, writes and,
 * when an answer is wanted, reads it, all under one deadline. Sends and queries first look for an
 * endpoint owned by the calling thread and call it directly, because that thread could not serve
 * its socket while waiting here. Broadcasts and searches walk the socket files in the runtime
 * folder and contact each endpoint in turn.
 */
#include "platform/ipc/IpcClient.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstring>

#include "platform/files/RuntimeDir.h"
#include "platform/files/UniqueFd.h"
#include "platform/files/WriteFully.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/IpcFrame.h"
#include "platform/ipc/UnixAddress.h"

namespace platform {

namespace {

enum class ConnectResult { Connected, Missing, Dead, Failed };

// Connects to the endpoint's socket; a file that refuses the connection is removed.
ConnectResult connectTo(WindowHandle handle, const QDeadlineTimer& deadline, UniqueFd& out) {
    const QByteArray path = QFile::encodeName(endpointSocketPath(handle));
    sockaddr_un address;
    if (handle == kNoWindow || !unixAddress(path, address))
        return ConnectResult::Missing;

    // Non-blocking, so a full backlog shows up as EAGAIN and the loop can watch the deadline
    // instead of hanging in connect.
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        return ConnectResult::Failed;
    for (;;) {
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
            0) {
            out = std::move(socket);
            return ConnectResult::Connected;
        }
        switch (errno) {
            case EINTR:
                continue;
            case EAGAIN:  // the backlog is full: the endpoint is busy, not dead
                if (deadline.hasExpired())
                    return ConnectResult::Failed;
                ::usleep(2000);
                continue;
            case ENOENT:
                return ConnectResult::Missing;
            // The file exists but no socket listens behind it. Endpoints publish their file only
            // after listen, so this cannot be one still starting up.
            case ECONNREFUSED:
                ::unlink(path.constData());
                return ConnectResult::Dead;
            default:
                return ConnectResult::Failed;
        }
    }
}

// Also true on hang-up or error, so that the caller's next send or recv meets the condition and
// reports it. After a signal the remaining time is computed afresh, so interruptions do not extend
// the wait.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, int(qMin<qint64>(deadline.remainingTime(), 60000)));
        if (result < 0 && errno == EINTR)
            continue;
        return result > 0 && (entry.revents & (events | POLLHUP | POLLERR));
    }
}

bool writeAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    return writeFully(bytes, [&](const char* data, size_t size, qsizetype) -> ssize_t {
        for (;;) {
            // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE, which
            // would end the process by default.
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return n;
            if (deadline.hasExpired() || !waitFor(fd, POLLOUT, deadline))
                return -1;
        }
    });
}

// Asks the reader for a frame before each recv, since an answer may arrive in several pieces. A
// frame of another kind ends the wait with nullopt, as does a closed connection.
std::optional<Frame> readAnswer(int fd, FrameKind expected, const QDeadlineTimer& deadline) {
    FrameReader reader;
    Frame frame;
    char buffer[4096];
    for (;;) {
        switch (reader.next(frame)) {
            case FrameReader::Status::Ready:
                if (frame.kind != expected)
                    return std::nullopt;
                return frame;
            case FrameReader::Status::Malformed:
                return std::nullopt;
            case FrameReader::Status::NeedMore:
                break;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            reader.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !deadline.hasExpired() &&
            waitFor(fd, POLLIN, deadline))
            continue;
        return std::nullopt;
    }
}

// Writes the frame and, when `answer` is given, waits for a frame of that kind.
std::optional<Frame> exchange(WindowHandle to, const QByteArray& frame,
                              std::optional<FrameKind> answer, int timeoutMs) {
    // One deadline spans connecting, writing and reading. Negative timeouts become 0 because
    // QDeadlineTimer takes -1 as never expiring.
    const QDeadlineTimer deadline(qMax(timeoutMs, 0));
    UniqueFd socket;
    if (connectTo(to, deadline, socket) != ConnectResult::Connected)
        return std::nullopt;
    if (!writeAll(socket.get(), frame, deadline))
        return std::nullopt;
    // An empty frame stands for success without an answer.
    if (!answer)
        return Frame();
    return readAnswer(socket.get(), *answer, deadline);
}

std::optional<qint64> resultOf(const std::optional<Frame>& frame) {
    if (!frame)
        return std::nullopt;
    return frame->result;
}

}  // namespace

// Eight lowercase hex digits, zero padded: handle 0x1A2B gives wnd-00001a2b.sock. endpointHandles
// takes the name apart again and relies on this width.
QString endpointSocketPath(WindowHandle handle) {
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/wnd-%1.sock").arg(handle, 8, 16, QLatin1Char('0'));
}

bool postMessage(WindowHandle to, unsigned message, quint64 wParam, qint64 lParam) {
    if (to == kBroadcastWindow) {
        broadcastMessage(message, wParam, lParam);
        return true;
    }
    // Goes through the socket even for an endpoint of this thread, so its handler runs later from
    // the event loop and not inside this call.
    return exchange(to, encodeMessageFrame(FrameKind::Post, {message, wParam, lParam}),
                    std::nullopt, kPostTimeoutMs)
        .has_value();
}

std::optional<qint64> sendMessage(WindowHandle to, unsigned message, quint64 wParam, qint64 lParam,
                                  int timeoutMs) {
    if (IpcEndpoint* local = IpcEndpoint::findOnCurrentThread(to))
        return local->dispatchMessage({message, wParam, lParam});
    return resultOf(exchange(to, encodeMessageFrame(FrameKind::Send, {message, wParam, lParam}),
                             FrameKind::Reply, timeoutMs));
}

std::optional<qint64> sendCopyData(WindowHandle to, WindowHandle from, quint64 dwData,
                                   const QByteArray& bytes, int timeoutMs) {
    if (bytes.size() > kMaxCopyDataBytes)
        return std::nullopt;
    const CopyData copyData{from, dwData, bytes};
    if (IpcEndpoint* local = IpcEndpoint::findOnCurrentThread(to))
        return local->dispatchCopyData(copyData);
    return resultOf(exchange(to, encodeCopyDataFrame(copyData), FrameKind::Reply, timeoutMs));
}

// endpointHandles leaves out kBroadcastWindow, so postMessage cannot call back into here.
int broadcastMessage(unsigned message, quint64 wParam, qint64 lParam) {
    int reached = 0;
    for (const WindowHandle handle : endpointHandles()) {
        if (postMessage(handle, message, wParam, lParam))
            ++reached;
    }
    return reached;
}

// A connection is enough: the kernel completes it from the backlog, so an endpoint whose thread is
// busy in a handler still counts as alive.
bool isEndpointAlive(WindowHandle handle) {
    if (IpcEndpoint::findOnCurrentThread(handle))
        return true;
    UniqueFd socket;
    return connectTo(handle, QDeadlineTimer(kPostTimeoutMs), socket) == ConnectResult::Connected;
}

std::vector<WindowHandle> endpointHandles() {
    std::vector<WindowHandle> handles;
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return handles;
    // QDir lists sockets only with the System filter.
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("wnd-*.sock")}, QDir::System | QDir::Files);
    for (const QString& name : names) {
        // Drops the 4 characters of "wnd-" and the 5 of ".sock": wnd-00001a2b.sock has 17, leaving
        // the 8 digits from position 4.
        const QString digits = name.mid(4, name.size() - 9);
        bool ok = false;
        const WindowHandle handle = digits.toUInt(&ok, 16);
        // A shorter name such as wnd-1a2b.sock is refused, because its handle would lead back to a
        // different path.
        if (ok && digits.size() == 8 && handle != kNoWindow && handle != kBroadcastWindow)
            handles.push_back(handle);
    }
    return handles;
}

std::optional<EndpointInfo> queryEndpoint(WindowHandle handle, int timeoutMs) {
    if (IpcEndpoint* local = IpcEndpoint::findOnCurrentThread(handle))
        return EndpointInfo{handle, ::getpid(), local->className()};
    const auto frame = exchange(handle, encodeQueryFrame(), FrameKind::Info, timeoutMs);
    if (!frame || frame->info.handle != handle)
        return std::nullopt;
    return frame->info;
}

// The timeouts add up: three endpoints that accept but do not answer cost 15 seconds with the
// default 5000 ms.
std::vector<WindowHandle> findEndpoints(const QString& className, int timeoutMs) {
    std::vector<WindowHandle> found;
    for (const WindowHandle handle : endpointHandles()) {
        const auto info = queryEndpoint(handle, timeoutMs);
        if (info && info->className.compare(className, Qt::CaseInsensitive) == 0)
            found.push_back(handle);
    }
    return found;
}

}  // namespace platform
