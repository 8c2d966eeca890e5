#include "ui/tray/TrayHostWatcher.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <cstdlib>
#include <memory>

#include "ui/wnd/X11Connection.h"

namespace Ux {

namespace {

const QString kStatusNotifierWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPtr<Reply> owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// The screen the display names, as xcb_connect chose it.
int defaultScreenNumber() {
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        return 0;
    std::free(host);
    return screen;
}

xcb_screen_t* nthScreen(xcb_connection_t* connection, int number) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; screens.rem > 0; ++i, xcb_screen_next(&screens))
        if (i == number)
            return screens.data;
    return nullptr;
}

}  // namespace

TrayHostWatcher::TrayHostWatcher(QObject* parent) : QObject(parent) {
    watchXEmbedSelection();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        m_statusNotifierWatcher = new QDBusServiceWatcher(
            kStatusNotifierWatcher, bus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_statusNotifierWatcher, &QDBusServiceWatcher::serviceRegistered, this,
                &TrayHostWatcher::hostAppeared);
    }
}

TrayHostWatcher::~TrayHostWatcher() {
    if (!m_window)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    xcb_destroy_window(connection, m_window);
    xcb_flush(connection);
}

void TrayHostWatcher::watchXEmbedSelection() {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return;
    // Every client states the version it speaks before its first XFixes request.
    owned(xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, 0), nullptr));

    const int screenNumber = defaultScreenNumber();
    xcb_screen_t* screen = nthScreen(connection, screenNumber);
    if (!screen)
        return;
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber);
    const auto atom = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr));
    if (!atom)
        return;

    // A window of our own, so that no selection input Qt keeps on another window is replaced.
    m_connection = connection;
    m_selection = atom->atom;
    m_selectionNotify = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    m_window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_xfixes_select_selection_input(connection, m_window, m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool TrayHostWatcher::isHostPresent() const {
    if (!m_window)
        return QSystemTrayIcon::isSystemTrayAvailable();
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    const auto owner = owned(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, m_selection), nullptr));
    if (owner && owner->owner != XCB_NONE)
        return true;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(kStatusNotifierWatcher).value();
}

bool TrayHostWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != m_selectionNotify)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->window == m_window && notify->selection == m_selection && notify->owner != XCB_NONE)
        emit hostAppeared();
    return false;
}

}  // namespace Ux
