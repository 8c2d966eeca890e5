#pragma once

#include <sys/types.h>

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "platform/files/UniqueFd.h"
#include "platform/ipc/IpcMessage.h"

class QSocketNotifier;

namespace platform {

// A window that other processes of the user can reach (see platform/ipc/IpcMessage.h).
//
// The endpoint listens on its socket (mode 0600, in the runtime folder of mode 0700) from
// construction until destruction, and serves it from the Qt event loop of the thread that
// creates it: every message reaches a handler on that thread, in the order in which each
// connection delivered it. The socket file is published only once it listens, so a socket file
// that refuses connections belongs to a dead process, and senders remove it.
//
// Each connection is checked when it is accepted: a peer whose user id (SO_PEERCRED) is not
// ours is dropped before anything is read. A connection that sends a malformed frame (see
// platform/ipc/IpcFrame.h), a frame longer than the limits, or that leaves a frame unfinished for
// longer than the idle timeout is closed; it gets no answer, nothing is handed to the handlers,
// and every other connection is served on.
//
// Handlers may run a nested event loop (other connections are served meanwhile), and may
// destroy the endpoint (a send being handled then gets no answer). Without a handler a message
// is answered 0, as DefWindowProc would. The thread needs a Qt event dispatcher, that is, a
// QCoreApplication for the main thread or a QThread.
//
//     IpcEndpoint relay(QStringLiteral("CMiruonDlg"));
//     relay.setMessageHandler([&](const IpcMessage& m) -> qint64 {
//         if (m.message == singleInstanceMessage) openHomePage();
//         return 0;
//     });
//     ...and in a second process: postMessage(kBroadcastWindow, singleInstanceMessage, 0, 0);
class IpcEndpoint : public QObject {
public:
    using MessageHandler = std::function<qint64(const IpcMessage&)>;
    using CopyDataHandler = std::function<qint64(const CopyData&)>;

    // `className` lets others find the endpoint among "the windows of class X".
    explicit IpcEndpoint(const QString& className = {}, QObject* parent = nullptr);
    ~IpcEndpoint() override;

    // The socket listens. An endpoint that could not listen (no usable runtime folder, a path
    // too long for a Unix socket) has the handle kNoWindow.
    bool isValid() const { return m_handle != kNoWindow; }
    WindowHandle handle() const { return m_handle; }
    QString className() const { return m_className; }

    // Posted and sent messages; the answer of a sent message is the handler's result.
    void setMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }
    // WM_COPYDATA; the answer is the handler's result.
    void setCopyDataHandler(CopyDataHandler handler) { m_copyDataHandler = std::move(handler); }

    // How long a connection may hold an unfinished frame, or stay open without sending a
    // frame, before it is closed. 10 s unless set.
    void setIdleTimeout(int milliseconds) { m_idleTimeoutMs = milliseconds; }
    int idleTimeout() const { return m_idleTimeoutMs; }

    // At most this many connections are served at once. When all are taken, a new one replaces
    // the connection idle for longest; when every one is running a handler, it is closed.
    static constexpr int kMaxConnections = 64;

    // Runs the handler for a message sent from the thread that owns the endpoint itself
    // (platform/ipc/IpcClient.h does this instead of waiting on its own socket).
    qint64 dispatchMessage(const IpcMessage& message);
    qint64 dispatchCopyData(const CopyData& copyData);
    // The endpoint of this process with that handle, when the calling thread owns it.
    static IpcEndpoint* findOnCurrentThread(WindowHandle handle);

private:
    class Connection;
    friend class Connection;

    bool listen();
    void acceptConnections();
    int connectionCount() const;
    bool closeOldestIdleConnection();

    QString m_className;
    WindowHandle m_handle = kNoWindow;
    UniqueFd m_socket;
    QString m_socketPath;
    ino_t m_socketInode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    MessageHandler m_messageHandler;
    CopyDataHandler m_copyDataHandler;
    int m_idleTimeoutMs = 10000;
    quint64 m_activityClock = 0;
};

// The peer check: only processes of our own user may talk to an endpoint.
bool isPeerAllowed(uid_t peerUid, uid_t ownUid);
// The user id of the process at the other end of a connected Unix socket; false when the
// system cannot tell.
bool peerUserId(int socket, uid_t& uid);

}  // namespace platform
