#include "tests/common/X11Session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QThread>
#include <cstring>
#include <functional>
#include <memory>

namespace testenv {

namespace {

// Waits without an event loop: the session starts before the application does.
bool poll(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Starts a program that tells something on descriptor 3 once it is ready, and reads that line.
QByteArray StartAndReadLine(ChildProcess& process, const QStringList& argv,
                            const std::map<QString, QString>& environment) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    const bool started = process.start(argv, environment, fds[1]);
    ::close(fds[1]);
    QByteArray line;
    if (started) {
        const QDeadlineTimer deadline(15000);
        while (!line.endsWith('\n') && !deadline.hasExpired()) {
            pollfd readable{fds[0], POLLIN, 0};
            if (::poll(&readable, 1, static_cast<int>(deadline.remainingTime())) <= 0)
                break;
            char c = 0;
            if (::read(fds[0], &c, 1) != 1)
                break;
            line.append(c);
        }
    }
    ::close(fds[0]);
    return line.endsWith('\n') ? line.trimmed() : QByteArray();
}

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&::free)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

ReplyPtr<xcb_get_property_reply_t> property(xcb_connection_t* connection, quint32 window,
                                            const char* name) {
    return ReplyPtr<xcb_get_property_reply_t>(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, atom(connection, name), XCB_ATOM_ANY, 0, 4096),
            nullptr),
        &::free);
}

xcb_window_t rootOf(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

}  // namespace

X11Session::X11Session() : X11Session(Options{}) {}

X11Session::X11Session(const Options& options) : m_options(options) {
    m_running = startServer() && startSessionBus() &&
                (!options.windowManager || startWindowManager()) &&
                (!options.trayHost || startTrayHost());
}

X11Session::~X11Session() {
    m_trayHost.stop();
    m_windowManager.stop();
    m_bus.stop();
    if (m_connection)
        xcb_disconnect(m_connection);
    m_server.stop();
}

std::map<QString, QString> X11Session::environment() const {
    return {{QStringLiteral("DISPLAY"), m_display},
            {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus}};
}

bool X11Session::startServer() {
    // -displayfd: the server picks a free display and writes its number once it accepts clients.
    const QString screen =
        QStringLiteral("%1x%2x24").arg(m_options.screen.width()).arg(m_options.screen.height());
    const QByteArray number = StartAndReadLine(
        m_server,
        {QStringLiteral("Xvfb"), QStringLiteral("-displayfd"), QStringLiteral("3"),
         QStringLiteral("-screen"), QStringLiteral("0"), screen, QStringLiteral("-nolisten"),
         QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("+extension"),
         QStringLiteral("RANDR")},
        {});
    if (number.isEmpty())
        return false;
    m_display = QLatin1Char(':') + QString::fromLatin1(number);
    return true;
}

bool X11Session::startSessionBus() {
    m_sessionBus = QString::fromUtf8(StartAndReadLine(
        m_bus,
        {QStringLiteral("dbus-daemon"), QStringLiteral("--session"), QStringLiteral("--nofork"),
         QStringLiteral("--nopidfile"), QStringLiteral("--print-address=3")},
        {}));
    return !m_sessionBus.isEmpty();
}

bool X11Session::startWindowManager() {
    if (m_display.isEmpty() ||
        !m_windowManager.start({QStringLiteral("openbox"), QStringLiteral("--sm-disable")},
                               environment()))
        return false;
    // Ready once it has announced itself and set up its desktop (the work area comes last),
    // and gives new windows the focus as a session's would.
    return poll(
               [this] {
                   const QByteArray root = run({QStringLiteral("xprop"), QStringLiteral("-root"),
                                                QStringLiteral("_NET_SUPPORTING_WM_CHECK"),
                                                QStringLiteral("_NET_WORKAREA")});
                   return root.contains("window id") && root.contains("_NET_WORKAREA(CARDINAL) =");
               },
               15000) &&
           focusesNewWindows();
}

// The window manager announces itself before it has finished starting, and windows that appear
// meanwhile are not given the focus. A probe window, mapped again until the window manager
// activates it, shows that it treats new windows as a session's would.
bool X11Session::focusesNewWindows() const {
    xcb_connection_t* x = connection();
    if (!x)
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t probe = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    bool focused = false;
    for (int attempt = 0; attempt < 50 && !focused; ++attempt) {
        xcb_map_window(x, probe);
        xcb_flush(x);
        focused = poll([&] { return activeWindow() == probe; }, 200);
        if (!focused) {
            xcb_unmap_window(x, probe);
            xcb_flush(x);
            QThread::msleep(50);
        }
    }
    xcb_destroy_window(x, probe);
    xcb_flush(x);
    return focused;
}

void X11Session::stopWindowManager() {
    m_windowManager.stop();
}

bool X11Session::startTrayHost() {
    if (m_display.isEmpty() ||
        !m_trayHost.start(
            {QStringLiteral("trayer"), QStringLiteral("--edge"), QStringLiteral("bottom"),
             QStringLiteral("--align"), QStringLiteral("right"), QStringLiteral("--widthtype"),
             QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("32"),
             QStringLiteral("--SetDockType"), QStringLiteral("true"),
             QStringLiteral("--SetPartialStrut"), QStringLiteral("true"),
             QStringLiteral("--transparent"), QStringLiteral("false")},
            environment()))
        return false;
    // With a window manager, its strip leaves the work area only once the manager has read the
    // strut; a window placed at the bottom before then would stand behind the strip.
    const auto workAreaShrunk = [this] {
        const QByteArray root = run(
            {QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
        const QList<QByteArray> values = root.mid(root.indexOf('=') + 1).split(',');
        return values.size() >= 4 && values[3].trimmed().toInt() > 0 &&
               values[1].trimmed().toInt() + values[3].trimmed().toInt() <
                   m_options.screen.height();
    };
    return poll(
        [&] { return trayHostRunning() && (!m_windowManager.isRunning() || workAreaShrunk()); },
        15000);
}

void X11Session::stopTrayHost() {
    m_trayHost.stop();
}

bool X11Session::trayHostRunning() const {
    // The tray manager selection of screen 0 has an owner.
    int exitCode = -1;
    const QByteArray owner = run({QStringLiteral("xdotool"), QStringLiteral("search"),
                                  QStringLiteral("--classname"), QStringLiteral("trayer")},
                                 &exitCode);
    return exitCode == 0 && !owner.trimmed().isEmpty();
}

std::vector<pid_t> X11Session::processIds() {
    std::vector<pid_t> ids;
    for (ChildProcess* process : {&m_server, &m_bus, &m_windowManager, &m_trayHost})
        if (process->isRunning())
            ids.push_back(process->pid());
    return ids;
}

QByteArray X11Session::run(const QStringList& argv, int* exitCode) const {
    return ChildProcess::run(argv, environment(), exitCode);
}

bool X11Session::xdotool(const QStringList& arguments) const {
    int exitCode = -1;
    run(QStringList{QStringLiteral("xdotool")} + arguments, &exitCode);
    return exitCode == 0;
}

bool X11Session::mouseMove(const QPoint& position) const {
    // --sync waits for the pointer to move, which it does not when it is there already.
    const QByteArray here = run({QStringLiteral("xdotool"), QStringLiteral("getmouselocation")});
    if (here.startsWith(
            QStringLiteral("x:%1 y:%2 ").arg(position.x()).arg(position.y()).toLatin1()))
        return true;
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                    QString::number(position.x()), QString::number(position.y())});
}

bool X11Session::mouseDown(int button) const {
    return xdotool({QStringLiteral("mousedown"), QString::number(button)});
}

bool X11Session::mouseUp(int button) const {
    return xdotool({QStringLiteral("mouseup"), QString::number(button)});
}

bool X11Session::click(const QPoint& position, int button) const {
    return mouseMove(position) && xdotool({QStringLiteral("click"), QString::number(button)});
}

bool X11Session::key(const QString& keys) const {
    return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

bool X11Session::type(const QString& text) const {
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

QImage X11Session::screenshot() const {
    return QImage::fromData(run({QStringLiteral("import"), QStringLiteral("-window"),
                                 QStringLiteral("root"), QStringLiteral("png:-")}),
                            "PNG");
}

QImage X11Session::screenshot(unsigned long window) const {
    return QImage::fromData(
        run({QStringLiteral("import"), QStringLiteral("-window"),
             QStringLiteral("0x%1").arg(window, 0, 16), QStringLiteral("png:-")}),
        "PNG");
}

QString X11Session::windowProperty(unsigned long window, const QString& property) const {
    return QString::fromUtf8(run({QStringLiteral("xprop"), QStringLiteral("-id"),
                                  QStringLiteral("0x%1").arg(window, 0, 16), property}))
        .trimmed();
}

bool X11Session::isManaged(unsigned long window) const {
    const QString clients = QString::fromUtf8(run(
        {QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")}));
    return clients.contains(QStringLiteral("0x%1").arg(window, 0, 16));
}

QRect X11Session::windowGeometry(unsigned long window) const {
    int exitCode = -1;
    const QString info = QString::fromUtf8(run(
        {QStringLiteral("xwininfo"), QStringLiteral("-id"), QString::number(window)}, &exitCode));
    if (exitCode != 0 || !info.contains(QStringLiteral("IsViewable")))
        return {};
    const auto field = [&](const QString& name) {
        const qsizetype at = info.indexOf(name);
        return at < 0
                   ? -1
                   : info.mid(at + name.size()).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    };
    return QRect(field(QStringLiteral("Absolute upper-left X:")),
                 field(QStringLiteral("Absolute upper-left Y:")), field(QStringLiteral("Width:")),
                 field(QStringLiteral("Height:")));
}

bool X11Session::waitForWindow(unsigned long window, const QRect& widgetGeometry,
                               int timeoutMs) const {
    return waitUntil(
        [&] {
            return (!m_options.windowManager || isManaged(window)) &&
                   windowGeometry(window) == widgetGeometry;
        },
        timeoutMs);
}

QImage X11Session::screenshot(const QString& path) const {
    const QImage image = screenshot();
    image.save(path);
    return image;
}

QProcessEnvironment X11Session::environmentFor(QProcessEnvironment environment) const {
    for (const auto& [name, value] : this->environment())
        environment.insert(name, value);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    return environment;
}

xcb_connection_t* X11Session::connection() const {
    if (!m_connection && !m_display.isEmpty()) {
        xcb_connection_t* connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(connection))
            xcb_disconnect(connection);
        else
            m_connection = connection;
    }
    return m_connection;
}

std::vector<quint32> X11Session::windowList(quint32 window, const char* name) const {
    xcb_connection_t* x = connection();
    if (!x)
        return {};
    const auto reply = property(x, window, name);
    if (!reply || reply->format != 32)
        return {};
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    return std::vector<quint32>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

quint32 X11Session::activeWindow() const {
    xcb_connection_t* x = connection();
    const std::vector<quint32> active =
        x ? windowList(rootOf(x), "_NET_ACTIVE_WINDOW") : std::vector<quint32>();
    return active.empty() ? 0 : active.front();
}

std::vector<quint32> X11Session::windowsOf(qint64 pid) const {
    xcb_connection_t* x = connection();
    std::vector<quint32> found;
    if (!x)
        return found;
    for (const quint32 window : windowList(rootOf(x), "_NET_CLIENT_LIST")) {
        const std::vector<quint32> owner = windowList(window, "_NET_WM_PID");
        if (!owner.empty() && owner.front() == quint32(pid))
            found.push_back(window);
    }
    return found;
}

QString X11Session::windowName(quint32 window) const {
    xcb_connection_t* x = connection();
    if (!x)
        return {};
    const auto reply = property(x, window, "_NET_WM_NAME");
    if (!reply || reply->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

QStringList X11Session::windowState(quint32 window) const {
    xcb_connection_t* x = connection();
    QStringList names;
    if (!x)
        return names;
    for (const quint32 state : windowList(window, "_NET_WM_STATE")) {
        const ReplyPtr<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(x, xcb_get_atom_name(x, state), nullptr), &::free);
        if (reply)
            names.append(QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                             xcb_get_atom_name_name_length(reply.get())));
    }
    return names;
}

}  // namespace testenv
