#include "platform/net/NetworkWatcher.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

// Reads per wake-up; a socket that never runs dry must not starve the rest of the event loop.
constexpr int kMaxReadsPerWakeUp = 256;

UniqueFd openRouteSocket(QString* error) {
    // Close-on-exec: the agent starts other programs, which must not inherit the socket.
    UniqueFd socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
    if (!socket.valid()) {
        *error = QStringLiteral("cannot open a netlink route socket: ") + qt_error_string(errno);
        return {};
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        *error =
            QStringLiteral("cannot join the link and address groups: ") + qt_error_string(errno);
        return {};
    }
    return socket;
}

}  // namespace

NetworkWatcher::NetworkWatcher(QObject* parent) : QObject(parent) {
    watch(openRouteSocket(&m_errorString));
}

NetworkWatcher::NetworkWatcher(UniqueFd socket, QObject* parent) : QObject(parent) {
    if (!socket.valid())
        m_errorString = QStringLiteral("no socket to watch");
    watch(std::move(socket));
}

NetworkWatcher::~NetworkWatcher() = default;

void NetworkWatcher::watch(UniqueFd socket) {
    m_delay.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, &NetworkWatcher::report);
    if (!socket.valid())
        return;
    m_socket = std::move(socket);
    m_notifier = std::make_unique<QSocketNotifier>(m_socket.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this,
            &NetworkWatcher::readNotifications);
}

void NetworkWatcher::readNotifications() {
    // Only the fact of a change matters, so messages are read into one buffer and dropped;
    // a longer one is truncated, which is as good.
    char buffer[8192];
    bool notified = false;
    for (int i = 0; i < kMaxReadsPerWakeUp; ++i) {
        const ssize_t length = ::recv(m_socket.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (length > 0) {
            notified = true;
            continue;
        }
        if (length < 0 && errno == EINTR)
            continue;
        // The kernel dropped notifications for want of room: something changed.
        if (length < 0 && errno == ENOBUFS) {
            notified = true;
            continue;
        }
        if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // A socket that ended or fails for good would wake the loop for ever.
        stop(length == 0 ? QStringLiteral("the socket was closed")
                         : QStringLiteral("cannot read notifications: ") + qt_error_string(errno));
        break;
    }
    if (notified)
        noteNotification();
}

void NetworkWatcher::noteNotification() {
    if (!m_delay.isActive())
        m_burstDeadline.setRemainingTime(kLongestDelayMs);
    m_delay.start(int(std::min<qint64>(kQuietMs, m_burstDeadline.remainingTime())));
}

void NetworkWatcher::report() {
    if (m_reporting) {
        m_reportPending = true;
        return;
    }
    m_reporting = true;
    const QPointer<NetworkWatcher> alive(this);
    do {
        m_reportPending = false;
        emit changed();
        // A receiver may have destroyed the watcher (the program ending from a nested loop).
        if (!alive)
            return;
    } while (m_reportPending);
    m_reporting = false;
}

void NetworkWatcher::stop(const QString& reason) {
    m_errorString = reason;
    // Called from the notifier's own signal: it goes once that has returned.
    m_notifier->setEnabled(false);
    m_notifier->setParent(this);
    m_notifier.release()->deleteLater();
    m_socket.reset();
}

}  // namespace platform
