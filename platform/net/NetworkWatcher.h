#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "platform/files/UniqueFd.h"

class QSocketNotifier;

namespace platform {

// Tells when the machine's network may have changed: a link went up or down, or an IPv4 or IPv6
// address came or went. It reports that something changed, not what; the receiver asks
// hasNetworkConnection() (platform/net/Network.h) for the state it cares about.
//
// The kernel's notifications arrive on a netlink route socket, read on the Qt event loop of
// the thread that creates the watcher, so changed() is emitted on that thread (the
// user-interface thread, for the agent). Notifications come in bursts (bringing one interface
// up sends half a dozen), so one changed() stands for a burst: it is emitted kQuietMs after the
// last notification, and no later than kLongestDelayMs after the first, so that an interface
// that keeps flapping is still reported. A socket buffer overflow (the kernel dropped
// notifications) counts as a notification.
//
// changed() is never emitted while a receiver of the previous one is still running (one that
// runs a nested event loop, shows a modal box or pumps messages): a burst that ends meanwhile
// is reported once, right after that receiver returns.
//
// Changes before construction are not reported: create the watcher first, then ask
// hasNetworkConnection() for the starting state. When the socket cannot be opened, the watcher
// stays inert, never emits changed(), and isWatching() says so.
//
//     NetworkWatcher watcher;
//     QObject::connect(&watcher, &NetworkWatcher::changed, [&] { OnNetworkChanged(); });
class NetworkWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr int kQuietMs = 250;
    static constexpr int kLongestDelayMs = 1000;

    explicit NetworkWatcher(QObject* parent = nullptr);
    // Watches `socket` in place of a netlink socket: every datagram on it counts as one
    // notification. For tests, which cannot make the kernel send an exact number of messages.
    explicit NetworkWatcher(UniqueFd socket, QObject* parent = nullptr);
    ~NetworkWatcher() override;

    // The socket is open and read.
    bool isWatching() const { return m_notifier != nullptr; }
    // Why the watcher is inert, or stopped reading; empty while it watches.
    QString errorString() const { return m_errorString; }

signals:
    void changed();

private:
    void watch(UniqueFd socket);
    void readNotifications();
    void noteNotification();
    void report();
    void stop(const QString& reason);

    UniqueFd m_socket;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_delay;
    QDeadlineTimer m_burstDeadline;
    bool m_reporting = false;
    bool m_reportPending = false;
    QString m_errorString;
};

}  // namespace platform
