#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <map>
#include <memory>
#include <utility>

#include "ui/tray/NotifyIconData.h"
#include "ui/tray/TrayHostWatcher.h"

class QWidget;

namespace Ux {

class NotificationIcon;

// The registered message "TaskbarCreated": a tray host has (re)started and icons must be added
// again.
UINT TaskbarCreatedMessage();

// The desktop's notification area as this process sees it, the shell's side of
// Shell_NotifyIcon: the icons it shows there (each a QSystemTrayIcon, which speaks the host's
// XEmbed or StatusNotifierItem protocol), keyed by window and id. An icon posts its window's
// callback message with the id as wParam and the mouse message (WM_LBUTTONUP, WM_RBUTTONUP,
// WM_MBUTTONUP, WM_LBUTTONDBLCLK) as lParam.
//
// Icons belong to the host that shows them. When a new host appears, the icons are gone, as they
// are from a restarted taskbar, and "TaskbarCreated" is posted to every top-level window of the
// process (the windows without a parent), as the taskbar broadcasts it.
//
// One per process, shared by those who use it; made on the user-interface thread.
class NotificationArea : public QObject {
public:
    static std::shared_ptr<NotificationArea> acquire();
    ~NotificationArea() override;

    // Shell_NotifyIcon. NIM_ADD fails when no tray host is there (an icon the host shows already
    // takes the record as NIM_MODIFY does); NIM_MODIFY and NIM_DELETE fail for an icon that is
    // not shown.
    bool notifyIcon(DWORD message, const NOTIFYICONDATA& data);
    bool hasIcon(const QWidget* window, UINT id) const;
    // The menu the host shows at the icon of window and id, now and whenever it is added again
    // (see NotificationIcon::setContextMenu); nullptr for none.
    void setContextMenu(const QWidget* window, UINT id, QMenu* menu);
    // Where the host shows the icon, in screen coordinates; empty when it cannot tell.
    QRect iconGeometry(const QWidget* window, UINT id) const;

    const TrayHostWatcher& hostWatcher() const { return m_watcher; }

private:
    NotificationArea();
    void hostAppeared();

    using Key = std::pair<const QWidget*, UINT>;
    TrayHostWatcher m_watcher;
    std::map<Key, std::unique_ptr<NotificationIcon>> m_icons;
    std::map<Key, QPointer<QMenu>> m_menus;
};

}  // namespace Ux
