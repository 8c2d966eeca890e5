#include "ui/tray/NotificationIcon.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

#include "ui/wnd/Wnd.h"

namespace Ux {

namespace {

// The window Qt docks into an XEmbed tray.
bool isDockedTrayWindow(const QObject* object) {
    return object->isWidgetType() &&
           qstrcmp(object->metaObject()->className(), "QSystemTrayIconSys") == 0;
}

UINT releaseMessage(Qt::MouseButton button) {
    switch (button) {
        case Qt::RightButton:
            return WM_RBUTTONUP;
        case Qt::MiddleButton:
            return WM_MBUTTONUP;
        default:
            return WM_LBUTTONUP;
    }
}

}  // namespace

NotificationIcon::NotificationIcon(const NOTIFYICONDATA& data) {
    apply(data);
    connect(&m_icon, &QSystemTrayIcon::activated, this, &NotificationIcon::activated);
}

NotificationIcon::~NotificationIcon() {
    m_icon.setContextMenu(nullptr);
    m_awaitedButton = Qt::NoButton;
    updateFilter();
}

void NotificationIcon::setContextMenu(QMenu* menu) {
    m_icon.setContextMenu(menu);
    updateFilter();
}

void NotificationIcon::apply(const NOTIFYICONDATA& data) {
    m_window = data.hWnd;
    m_id = data.uID;
    if (data.uFlags & NIF_MESSAGE) {
        m_notifies = true;
        m_callbackMessage = data.uCallbackMessage;
    }
    if (data.uFlags & NIF_ICON)
        m_icon.setIcon(data.hIcon);
    if (data.uFlags & NIF_TIP)
        m_icon.setToolTip(NotifyIconTip(data.szTip));
    showBalloon(data);
}

void NotificationIcon::showBalloon(const NOTIFYICONDATA& data) {
    // An empty balloon text shows no balloon.
    if ((data.uFlags & NIF_INFO) && !data.szInfo.isEmpty() && m_icon.isVisible())
        m_icon.showMessage(data.szInfoTitle, data.szInfo, QSystemTrayIcon::Information,
                           static_cast<int>(data.uTimeout));
}

bool NotificationIcon::show() {
    m_icon.show();
    return m_icon.isVisible();
}

void NotificationIcon::activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick) {
        // Its release follows, as after WM_LBUTTONDBLCLK on Windows.
        post(WM_LBUTTONDBLCLK);
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            awaitRelease(Qt::LeftButton);
        return;
    }
    Qt::MouseButton button = Qt::LeftButton;
    if (reason == QSystemTrayIcon::Context)
        button = Qt::RightButton;
    else if (reason == QSystemTrayIcon::MiddleClick)
        button = Qt::MiddleButton;
    else if (reason != QSystemTrayIcon::Trigger)
        return;
    // Qt's docked window emits on the press, while the button is still down.
    if (QGuiApplication::mouseButtons() & button)
        awaitRelease(button);
    else
        post(releaseMessage(button));
}

void NotificationIcon::awaitRelease(Qt::MouseButton button) {
    m_awaitedButton = button;
    updateFilter();
}

void NotificationIcon::stopAwaiting() {
    m_awaitedButton = Qt::NoButton;
    updateFilter();
}

void NotificationIcon::updateFilter() {
    const bool wanted = m_awaitedButton != Qt::NoButton || m_icon.contextMenu();
    if (wanted == m_filtering || !qApp)
        return;
    m_filtering = wanted;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool NotificationIcon::eventFilter(QObject* watched, QEvent* event) {
    if (!isDockedTrayWindow(watched))
        return false;
    // Qt's docked window pops the menu up at the press; the owner builds its own on the
    // release, so the press ends here and the release is awaited.
    if (event->type() == QEvent::MouseButtonPress && m_icon.contextMenu() &&
        static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton) {
        awaitRelease(Qt::RightButton);
        return true;
    }
    if (event->type() != QEvent::MouseButtonRelease || m_awaitedButton == Qt::NoButton)
        return false;
    const auto* release = static_cast<const QMouseEvent*>(event);
    if (release->button() != m_awaitedButton)
        return false;
    const Qt::MouseButton button = m_awaitedButton;
    stopAwaiting();
    // A press dragged off the icon is no click.
    if (static_cast<const QWidget*>(watched)->rect().contains(release->position().toPoint()))
        post(releaseMessage(button));
    return false;
}

void NotificationIcon::post(UINT mouseMessage) const {
    if (m_notifies && m_window)
        Ux::PostMessage(m_window, m_callbackMessage, m_id, static_cast<LPARAM>(mouseMessage));
}

}  // namespace Ux
