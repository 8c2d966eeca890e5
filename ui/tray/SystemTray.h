#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "ui/tray/NotifyIconData.h"
#include "ui/wnd/Wnd.h"

class QMenu;

namespace Ux {
class NotificationArea;
}

// The agent's icon in the notification area. The tray has a hidden window of its own, which
// adds one icon with a tooltip, adds it again when the tray host restarts ("TaskbarCreated") or
// the desktop's work area changes, forwards every mouse notification of the icon to the
// notification target as WM_TRAY_NOTIFY (wParam the icon's id, lParam the mouse message:
// WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK, ...), and deletes the icon when it goes. The
// owner builds its own menu on WM_RBUTTONUP. A failed add is not reported: the switches record
// it and the next "TaskbarCreated" tries again.
class CSystemTray : public QWidget, public Ux::CWnd {
    Q_OBJECT

public:
    static constexpr Ux::UINT WM_TRAY_NOTIFY = Ux::WM_APP + 100;

    CSystemTray();
    ~CSystemTray() override;

    // Adds the icon with its tooltip (cut to 127 characters); false when the notification area
    // did not take it.
    bool AddTrayIcon(const QIcon& icon, const QString& tip);
    // The menu a StatusNotifierItem host shows at the icon itself, set before the icon is
    // added; an XEmbed host still posts WM_RBUTTONUP for the owner's own menu.
    void SetContextMenu(QMenu* menu);
    // Where WM_TRAY_NOTIFY goes; without one, to the application's main window.
    void SetNotifyTarget(QWidget* target) { m_target = target; }
    // For the owner's "TaskbarCreated": deletes the icon if present and adds it again. True when
    // the icon is there afterwards.
    bool ReAddTrayIcon();
    // True when the icon is gone afterwards.
    bool DeleteTrayIcon();
    bool DestroyWindow();

    bool IsEnabled() const { return m_bEnabled; }
    bool IsHidden() const { return m_bHidden; }
    bool IsRemoved() const { return m_bRemoved; }
    bool IsAddPending() const { return m_bAddPending; }
    bool IsBalloonCapable() const { return m_bShowBalloon; }
    const Ux::NOTIFYICONDATA& GetNotifyIconData() const { return m_nid; }
    Ux::UINT GetSavedFlags() const { return m_savedFlags; }
    // Where the tray host shows the icon, in screen coordinates; empty when unknown.
    QRect GetIconRect() const;

protected:
    const Ux::WndMessageMap* GetMessageMap() const override;

private:
    Ux::LRESULT OnTrayNotify(Ux::WPARAM wParam, Ux::LPARAM lParam);
    Ux::LRESULT OnTaskbarCreated(Ux::WPARAM, Ux::LPARAM);
    Ux::LRESULT OnSettingChange(Ux::WPARAM wParam, Ux::LPARAM);
    bool CreateTrayWindow();
    bool NotifyIcon(Ux::DWORD message);
    // Puts the saved flags back and adds the icon, for the tray window's own handlers.
    void AddWithSavedFlags();

    std::shared_ptr<Ux::NotificationArea> m_area;
    Ux::NOTIFYICONDATA m_nid;
    bool m_bEnabled = false;
    bool m_bHidden = true;
    bool m_bRemoved = true;
    bool m_bAddPending = false;
    bool m_bShowBalloon = false;
    QPointer<QWidget> m_target;
    Ux::UINT m_savedFlags = 0;
};
