#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void awaitRelease(Qt::MouseButton button);
    void stopAwaiting();
    void post(UINT mouseMessage) const;

    QSystemTrayIcon m_icon;
    QPointer<QWidget> m_window;
    UINT m_id = 0;
    UINT m_callbackMessage = 0;
    bool m_notifies = false;
    Qt::MouseButton m_awaitedButton = Qt::NoButton;
};

}  // namespace Ux
