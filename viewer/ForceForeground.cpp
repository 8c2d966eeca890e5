#include "viewer/ForceForeground.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>
#include <memory>

namespace {

// How long the window manager is given to carry out a request.
constexpr int kRequestMs = 150;
constexpr int kForcedRequestMs = 1000;

enum ActivationSource : quint32 { kFromApplication = 1, kFromPager = 2 };

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&::free)>;

xcb_atom_t activeWindowAtom(xcb_connection_t* connection) {
    static const char name[] = "_NET_ACTIVE_WINDOW";
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name),
                              nullptr),
        &::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    const ReplyPtr<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &::free);
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool isActiveOnX11(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_window_t root = rootOf(connection, window);
    const xcb_atom_t atom = activeWindowAtom(connection);
    if (root == XCB_WINDOW_NONE || atom == XCB_ATOM_NONE)
        return false;
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, root, atom, XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &::free);
    if (!reply || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return false;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get())) == window;
}

void requestActivation(xcb_connection_t* connection, xcb_window_t window, ActivationSource source) {
    const xcb_window_t root = rootOf(connection, window);
    const xcb_atom_t atom = activeWindowAtom(connection);
    if (root == XCB_WINDOW_NONE || atom == XCB_ATOM_NONE)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom;
    event.data.data32[0] = source;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

// Waits for the window to become active. On X11 the window manager's answer is read from the
// server, so no event of ours is handled meanwhile; elsewhere Qt's events must run to tell.
bool waitUntilActive(QWidget* window, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        if (IsForegroundWindow(window))
            return true;
        if (deadline.hasExpired())
            return false;
        if (x11Connection())
            QThread::msleep(5);
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
    }
}

}  // namespace

bool IsForegroundWindow(QWidget* window) {
    if (!window || !window->isVisible())
        return false;
    if (xcb_connection_t* connection = x11Connection())
        return isActiveOnX11(connection, xcb_window_t(window->winId()));
    return window->isActiveWindow();
}

bool ForceForeground(QWidget* window) {
    if (!window)
        return false;
    if (window->isMinimized() || !window->isVisible()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
    }
    if (IsForegroundWindow(window))
        return true;

    window->raise();
    window->activateWindow();
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return waitUntilActive(window, kForcedRequestMs);
    const auto x11Window = xcb_window_t(window->winId());
    requestActivation(connection, x11Window, kFromApplication);
    if (waitUntilActive(window, kRequestMs))
        return true;
    requestActivation(connection, x11Window, kFromPager);
    return waitUntilActive(window, kForcedRequestMs);
}
