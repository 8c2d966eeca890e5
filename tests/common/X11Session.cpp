#include "tests/common/X11Session.h"

#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QThread>
#include <cstring>
#include <functional>
#include <memory>

#include "tests/common/TestEnvironment.h"

namespace testenv {

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&::free)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr),
        &::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit items of a property, or its bytes for a text.
ReplyPtr<xcb_get_property_reply_t> property(xcb_connection_t* connection, quint32 window,
                                            const char* name, xcb_atom_t type) {
    return ReplyPtr<xcb_get_property_reply_t>(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, atom(connection, name), type, 0, 4096),
            nullptr),
        &::free);
}

std::vector<quint32> items(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32)
        return {};
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
    return std::vector<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
}

bool waitFor(const std::function<bool()>& condition, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

}  // namespace

X11Session::X11Session() {
    // The server picks a free display and writes its number to standard output once it listens.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(10000))
        return;
    const QDeadlineTimer deadline(20000);
    while (!m_server.canReadLine() && !deadline.hasExpired() &&
           m_server.state() == QProcess::Running)
        m_server.waitForReadyRead(100);
    const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
    if (number.isEmpty())
        return;
    m_display = u':' + number;

    xcb_connection_t* connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;

    QProcessEnvironment environment = environmentFor(QProcessEnvironment::systemEnvironment());
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.start(QStringLiteral("openbox"), {});
    m_windowManagerReady =
        m_windowManager.waitForStarted(10000) &&
        waitFor([this] { return !windowList(m_root, "_NET_SUPPORTING_WM_CHECK").empty(); },
                20000) &&
        focusesNewWindows();
}

// The window manager announces itself before it has finished starting, and windows that appear
// meanwhile are not given the focus. A probe window, mapped again until the window manager
// activates it, shows that it treats new windows as a session's would.
bool X11Session::focusesNewWindows() const {
    const xcb_window_t probe = xcb_generate_id(m_connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    bool focused = false;
    for (int attempt = 0; attempt < 50 && !focused; ++attempt) {
        xcb_map_window(m_connection, probe);
        xcb_flush(m_connection);
        focused = waitFor([&] { return activeWindow() == probe; }, 200);
        if (!focused) {
            xcb_unmap_window(m_connection, probe);
            xcb_flush(m_connection);
            QThread::msleep(50);
        }
    }
    xcb_destroy_window(m_connection, probe);
    xcb_flush(m_connection);
    return focused;
}

X11Session::~X11Session() {
    for (QProcess* process : {&m_windowManager, &m_server}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    if (m_connection)
        xcb_disconnect(m_connection);
}

QProcessEnvironment X11Session::environmentFor(QProcessEnvironment environment) const {
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    // Without a session bus libdbus would try to start one for this display, which fails and
    // leaks in libdbus; a test that wants a bus gives its address.
    if (!environment.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    return environment;
}

std::vector<quint32> X11Session::windowList(quint32 window, const char* name) const {
    if (!m_connection)
        return {};
    return items(property(m_connection, window, name, XCB_ATOM_ANY).get());
}

quint32 X11Session::activeWindow() const {
    const std::vector<quint32> active = windowList(m_root, "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

std::vector<quint32> X11Session::windowsOf(qint64 pid) const {
    std::vector<quint32> found;
    for (const quint32 window : windowList(m_root, "_NET_CLIENT_LIST")) {
        const std::vector<quint32> owner = windowList(window, "_NET_WM_PID");
        if (!owner.empty() && owner.front() == quint32(pid))
            found.push_back(window);
    }
    return found;
}

QString X11Session::windowName(quint32 window) const {
    if (!m_connection)
        return {};
    const auto reply = property(m_connection, window, "_NET_WM_NAME", XCB_ATOM_ANY);
    if (!reply || reply->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

QStringList X11Session::windowState(quint32 window) const {
    QStringList names;
    for (const quint32 state : windowList(window, "_NET_WM_STATE")) {
        const ReplyPtr<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, state), nullptr),
            &::free);
        if (reply)
            names.append(QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                             xcb_get_atom_name_name_length(reply.get())));
    }
    return names;
}

bool X11Session::xdotool(const QStringList& arguments) const {
    QProcess tool;
    tool.setProcessEnvironment(environmentFor(QProcessEnvironment::systemEnvironment()));
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

QImage X11Session::screenshot(const QString& path) const {
    const QString file = path.isEmpty() ? root() + QStringLiteral("/screenshot.png") : path;
    QProcess import;
    import.setProcessEnvironment(environmentFor(QProcessEnvironment::systemEnvironment()));
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), file});
    if (!import.waitForFinished(20000) || import.exitCode() != 0)
        return {};
    return QImage(file);
}

}  // namespace testenv
