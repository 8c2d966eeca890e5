#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>

class QMenu;

#include "ui/tray/NotifyIconData.h"

namespace Ux {

// One icon of the notification area: a QSystemTrayIcon showing a record's picture and tooltip,
// whose clicks arrive at the record's window as its callback message. The mouse message is the
// button's release, as the shell reports it: a host that docks Qt's own window (XEmbed) delivers
// the press and the release to us, and the release is waited for; a StatusNotifierItem host
// reports whole clicks, which count as released at once.
class NotificationIcon : public QObject {
public:
    explicit NotificationIcon(const NOTIFYICONDATA& data);
    ~NotificationIcon() override;

    // The fields the record's flags name.
    void apply(const NOTIFYICONDATA& data);
    // NIF_INFO with a balloon text, once the icon is shown.
    void showBalloon(const NOTIFYICONDATA& data);
    // True when the icon is shown.
    bool show();
    QRect geometry() const { return m_icon.geometry(); }
    // The menu a StatusNotifierItem host shows itself, at the icon: exported over D-Bus, where
    // its aboutToShow and its actions' triggered signals come from the host. An XEmbed host
    // never sees it: there the right button's release is posted, as without one.
    void setContextMenu(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void awaitRelease(Qt::MouseButton button);
    void stopAwaiting();
    // The application-wide filter, while a release is awaited or a menu is set.
    void updateFilter();
    void post(UINT mouseMessage) const;

    QSystemTrayIcon m_icon;
    QPointer<QWidget> m_window;
    UINT m_id = 0;
    UINT m_callbackMessage = 0;
    bool m_notifies = false;
    Qt::MouseButton m_awaitedButton = Qt::NoButton;
    bool m_filtering = false;
};

}  // namespace Ux
