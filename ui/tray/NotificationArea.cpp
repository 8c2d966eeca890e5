#include "ui/tray/NotificationArea.h"

#include <QApplication>
#include <QWidget>

#include "platform/ipc/AtomTable.h"
#include "ui/tray/NotificationIcon.h"
#include "ui/wnd/Wnd.h"

namespace Ux {

UINT TaskbarCreatedMessage() {
    static const UINT message = platform::registerWindowMessage(QStringLiteral("TaskbarCreated"));
    return message;
}

std::shared_ptr<NotificationArea> NotificationArea::acquire() {
    static std::weak_ptr<NotificationArea> shared;
    std::shared_ptr<NotificationArea> area = shared.lock();
    if (!area) {
        area.reset(new NotificationArea);
        shared = area;
    }
    return area;
}

NotificationArea::NotificationArea() {
    // Not from inside the X event the watcher reads it in: icons are deleted here.
    connect(&m_watcher, &TrayHostWatcher::hostAppeared, this, &NotificationArea::hostAppeared,
            Qt::QueuedConnection);
}

NotificationArea::~NotificationArea() = default;

bool NotificationArea::notifyIcon(DWORD message, const NOTIFYICONDATA& data) {
    const Key key{data.hWnd.data(), data.uID};
    const auto found = m_icons.find(key);
    switch (message) {
        case NIM_ADD: {
            if (!data.hWnd || !m_watcher.isHostPresent())
                return false;
            // Added again while the host shows it: the record is taken as it is now.
            if (found != m_icons.end()) {
                found->second->apply(data);
                return true;
            }
            auto icon = std::make_unique<NotificationIcon>(data);
            // Before the host first asks the item for its menu.
            if (const auto menu = m_menus.find(key); menu != m_menus.end())
                icon->setContextMenu(menu->second);
            if (!icon->show())
                return false;
            icon->showBalloon(data);
            // A window that goes takes its icons along, as the shell drops them.
            connect(data.hWnd, &QObject::destroyed, icon.get(),
                    [this, key] { m_icons.erase(key); });
            m_icons.emplace(key, std::move(icon));
            return true;
        }
        case NIM_MODIFY:
            if (found == m_icons.end())
                return false;
            found->second->apply(data);
            return true;
        case NIM_DELETE:
            if (found == m_icons.end())
                return false;
            m_icons.erase(found);
            return true;
        default:
            return false;
    }
}

bool NotificationArea::hasIcon(const QWidget* window, UINT id) const {
    return m_icons.count({window, id}) > 0;
}

void NotificationArea::setContextMenu(const QWidget* window, UINT id, QMenu* menu) {
    const Key key{window, id};
    if (menu)
        m_menus[key] = menu;
    else
        m_menus.erase(key);
    if (const auto found = m_icons.find(key); found != m_icons.end())
        found->second->setContextMenu(menu);
}

QRect NotificationArea::iconGeometry(const QWidget* window, UINT id) const {
    const auto found = m_icons.find({window, id});
    return found == m_icons.end() ? QRect() : found->second->geometry();
}

void NotificationArea::hostAppeared() {
    m_icons.clear();
    const UINT taskbarCreated = TaskbarCreatedMessage();
    if (taskbarCreated == 0)
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const CWnd* wnd = CWnd::FromWidget(window);
        if (!window->parentWidget() && wnd && wnd->IsWindow())
            Ux::PostMessage(window, taskbarCreated, 0, 0);
    }
}

}  // namespace Ux
