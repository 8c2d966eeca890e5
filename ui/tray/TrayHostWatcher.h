#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

class QDBusServiceWatcher;

namespace Ux {

// Tells when a tray host appears: an XEmbed tray manager taking the screen's
// _NET_SYSTEM_TRAY_S<n> selection (watched through XFixes on the application's X connection), or
// a StatusNotifierWatcher registering on the session bus. Either is the notification area
// starting anew, as a restarted taskbar is on Windows. A host going away is not announced: the
// icons are then simply not shown until the next one comes.
class TrayHostWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit TrayHostWatcher(QObject* parent = nullptr);
    ~TrayHostWatcher() override;

    // Whether the X selection is watched (false without an X connection or XFixes).
    bool watchesXEmbed() const { return m_window != 0; }
    // A host is there now: the X selection has an owner (asked of the server, not of Qt's
    // cache, which learns of a host's end only later), or a StatusNotifierWatcher is on the
    // bus; without an X connection, what Qt says.
    bool isHostPresent() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void hostAppeared();

private:
    void watchXEmbedSelection();

    void* m_connection = nullptr;  // xcb_connection_t, borrowed from Qt
    std::uint32_t m_window = 0;    // ours, for the selection events
    std::uint32_t m_selection = 0;
    std::uint8_t m_selectionNotify = 0;
    QDBusServiceWatcher* m_statusNotifierWatcher = nullptr;
};

}  // namespace Ux
