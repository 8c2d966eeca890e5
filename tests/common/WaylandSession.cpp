/*
 * Brings up a private sway desktop in stages and drives it for a test. The constructor runs
 * start(), which makes the runtime folder and the session bus, then the compositor, the pointer
 * helper and, if asked for, the panel. The order is fixed, because later stages use the bus
 * address and socket paths that earlier ones left in the members. Afterwards pointer actions
 * travel as text lines to one long-lived helper process, while window queries, focus changes and
 * screenshots each run a short-lived client through runClient(). The destructor ends the clients
 * first, then the compositor, then the bus.
 */
#include "tests/common/WaylandSession.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>
#include <functional>

namespace testenv {

namespace {

// The compositor's user when the tests run as root: sway will not.
constexpr uid_t kUnprivilegedId = 65534;
// Used twice in startPanel(): as the height waybar is told to take and as the loss of work area
// that proves it did, so the two cannot drift apart.
constexpr int kPanelHeight = 32;

// Hides the system call of the same name inside this namespace, which is why start() writes ::poll
// for the real one.
bool poll(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so it runs at least once even with a timeout of
    // 0, and once more after the last sleep.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// A file that does not exist yet gives an empty string, which startCompositor() relies on while it
// waits for the display file.
QString readLine(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()).trimmed()
                                          : QString();
}

// A missing object or key counts as 0, so an absent rectangle becomes one of zero size rather than
// an error.
QRect rectOf(const QJsonValue& value) {
    const QJsonObject rect = value.toObject();
    return QRect(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
                 rect.value(QStringLiteral("width")).toInt(),
                 rect.value(QStringLiteral("height")).toInt());
}

void collectViews(const QJsonObject& node, std::vector<WaylandSession::View>& views) {
    // Only nodes that belong to a client carry a pid; for outputs, workspaces and plain containers
    // the missing value reads as 0 and the node is only walked through.
    if (node.value(QStringLiteral("pid")).toInteger() > 0) {
        WaylandSession::View view;
        view.pid = node.value(QStringLiteral("pid")).toInteger();
        view.name = node.value(QStringLiteral("name")).toString();
        view.shell = node.value(QStringLiteral("shell")).toString();
        view.appId = node.value(QStringLiteral("app_id")).toString();
        // Windows through Xwayland have no app_id; their X class stands in, so callers can compare
        // one field for both kinds.
        if (view.appId.isEmpty())
            view.appId = node.value(QStringLiteral("window_properties"))
                             .toObject()
                             .value(QStringLiteral("class"))
                             .toString();
        view.rect = rectOf(node.value(QStringLiteral("rect")));
        // Only the size of "geometry" is kept: the position on the output comes from "rect".
        view.surface = rectOf(node.value(QStringLiteral("geometry"))).size();
        view.focused = node.value(QStringLiteral("focused")).toBool();
        view.visible = node.value(QStringLiteral("visible")).toBool();
        views.push_back(view);
    }
    // Floating windows are listed apart from tiled ones, and the configuration floats nearly
    // everything, so both lists must be walked. A leaf has empty lists, which ends the recursion.
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            collectViews(child.toObject(), views);
}

}  // namespace

// A failed start does not throw: the object stays usable for failure(), and the destructor clears
// up whatever stages had come up.
WaylandSession::WaylandSession(const Options& options) : m_options(options) {
    m_running = start();
}

WaylandSession::~WaylandSession() {
    if (m_pointer) {
        // Closing its standard input is the helper's signal to end; it gets 2 s for that before it
        // is killed. The second wait collects the process after a kill.
        m_pointer->closeWriteChannel();
        if (!m_pointer->waitForFinished(2000))
            m_pointer->kill();
        m_pointer->waitForFinished(2000);
    }
    // The panel is a client of both the compositor and the bus, and the compositor was given the
    // bus address, so they stop in this order.
    m_panel.stop();
    m_compositor.stop();
    m_bus.stop();
    // The folder goes last, since the sockets of the running programs live in it. The check
    // matters: a QDir made from an empty path means the current directory.
    if (!m_runtime.isEmpty())
        QDir(m_runtime).removeRecursively();
}

bool WaylandSession::isAvailable(QString* missing) {
    // Stops at the first program not found on PATH and names only that one; `missing` may be null.
    for (const char* program : {"sway", "swaymsg", "Xwayland", "grim", "waybar", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty()) {
            if (missing)
                *missing = QLatin1String(program);
            return false;
        }
    }
    return true;
}

bool WaylandSession::start() {
    // mkdtemp replaces the six X in place, so this must be a writable array and not a pointer to a
    // literal. The folder it makes is open to its owner alone, hence the change of owner below
    // when the compositor runs as another user.
    char folder[] = "/tmp/orvelle-wayland-XXXXXX";
    if (!::mkdtemp(folder)) {
        m_failure = QStringLiteral("no folder for the compositor");
        return false;
    }
    m_runtime = QString::fromLocal8Bit(folder);
    // The runtime folder is the compositor's alone, as XDG asks.
    if (::geteuid() == 0 && ::chown(folder, kUnprivilegedId, kUnprivilegedId) != 0) {
        m_failure = QStringLiteral("the compositor's folder could not be given to nobody");
        return false;
    }
    // The daemon picks its own address and prints it to descriptor 3; the write end of the pipe
    // below is handed to the child for that.
    const QStringList bus{QStringLiteral("dbus-daemon"), QStringLiteral("--session"),
                          QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                          QStringLiteral("--print-address=3")};
    int fds[2];
    // Close-on-exec keeps both ends out of programs started later, which would otherwise hold the
    // pipe open.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const bool busStarted = m_bus.start(bus, {}, fds[1]);
    ::close(fds[1]);
    QByteArray address;
    // The parent's write end is closed by now, so a daemon that dies gives end of file here
    // instead of a full wait. The address is read byte by byte up to its newline; the 15 s limit
    // applies to each byte, not to the whole line.
    while (busStarted && !address.endsWith('\n')) {
        pollfd readable{fds[0], POLLIN, 0};
        char c = 0;
        if (::poll(&readable, 1, 15000) <= 0 || ::read(fds[0], &c, 1) != 1)
            break;
        address.append(c);
    }
    ::close(fds[0]);
    m_sessionBus = QString::fromUtf8(address.trimmed());
    if (m_sessionBus.isEmpty()) {
        m_failure = QStringLiteral("the session bus did not start");
        return false;
    }
    // The compositor needs m_sessionBus, and the pointer and the panel need m_waylandSocket. The
    // chain stops at the first stage that fails, so m_failure keeps that stage's message.
    return startCompositor() && startPointer() && (!m_options.panel || startPanel());
}

bool WaylandSession::startCompositor() {
    const QString config = m_runtime + QStringLiteral("/config");
    // Written from inside the compositor once xhost has succeeded, so its presence means that
    // Xwayland runs and admits root. The text goes to a .tmp file that is then renamed, so
    // readLine() cannot see half a line. In the rules below the later for_window lines undo the
    // earlier ones for the viewer, so their order matters.
    const QString displayFile = m_runtime + QStringLiteral("/x11-display");
    // Every window floats as on a stacking desktop, the viewer's tiled: alone on the workspace
    // it fills the work area, as a maximised window does. As with the focus-stealing
    // prevention of GNOME and KDE, a window that maps is not given the focus for mapping;
    // one that asks for it gets it.
    const QString text =
        QStringLiteral(
            "output HEADLESS-1 resolution %1x%2 position 0 0\n"
            "xwayland force\n"
            "default_border none\n"
            "default_floating_border none\n"
            "focus_follows_mouse no\n"
            "focus_on_window_activation focus\n"
            "no_focus [app_id=\".*\"]\n"
            "no_focus [class=\".*\"]\n"
            "for_window [app_id=\".*\"] floating enable\n"
            "for_window [class=\".*\"] floating enable\n"
            "for_window [app_id=\"^mrcad$\"] floating disable\n"
            "for_window [class=\"^mrcad$\"] floating disable\n"
            // Xwayland lets in the compositor's user alone; the test's programs run as root.
            "exec sh -c 'until xhost +si:localuser:root >/dev/null 2>&1; do sleep 0.1; done; "
            "printf \"%s\\n\" \"$DISPLAY\" > %3.tmp && mv %3.tmp %3'\n")
            .arg(m_options.output.width())
            .arg(m_options.output.height())
            .arg(displayFile);
    if (!writeText(config, text.toUtf8())) {
        m_failure = QStringLiteral("the compositor's configuration could not be written");
        return false;
    }
    // As root this grows to "setpriv --reuid=65534 --regid=65534 --clear-groups -- sway -c
    // <config>"; the groups are cleared because root's supplementary groups would otherwise
    // survive the change of user.
    QStringList argv{QStringLiteral("sway"), QStringLiteral("-c"), config};
    if (::geteuid() == 0)
        argv = QStringList{QStringLiteral("setpriv"),
                           QStringLiteral("--reuid=%1").arg(kUnprivilegedId),
                           QStringLiteral("--regid=%1").arg(kUnprivilegedId),
                           QStringLiteral("--clear-groups"), QStringLiteral("--")} +
               argv;
    // Headless backend, no input devices and the pixman software renderer: the compositor needs
    // neither a screen, a seat nor a GPU. HOME points into the runtime folder, so what is written
    // there goes away with it.
    const std::map<QString, QString> environment{
        {QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless")},
        {QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1")},
        {QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman")},
        {QStringLiteral("XDG_RUNTIME_DIR"), m_runtime},
        {QStringLiteral("HOME"), m_runtime},
        {QStringLiteral("WAYLAND_DISPLAY"), QString()},
        {QStringLiteral("DISPLAY"), QString()},
        {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus},
    };
    if (!m_compositor.start(argv, environment)) {
        m_failure = QStringLiteral("sway could not be started");
        return false;
    }
    // Up once its socket, its IPC socket and Xwayland's display are there and it answers.
    const bool up = poll(
        [&] {
            // QDir::System is the filter that makes entryList return sockets; ordinary files such
            // as the configuration are left out.
            const QStringList sockets = QDir(m_runtime).entryList(
                {QStringLiteral("wayland-*"), QStringLiteral("sway-ipc.*")}, QDir::System);
            for (const QString& name : sockets) {
                // Full paths are stored, for example <runtime>/wayland-1: libwayland accepts an
                // absolute WAYLAND_DISPLAY, so clients need not share the compositor's
                // XDG_RUNTIME_DIR.
                if (name.startsWith(QStringLiteral("sway-ipc.")))
                    m_swaySocket = m_runtime + QLatin1Char('/') + name;
                else if (!name.endsWith(QStringLiteral(".lock")))
                    m_waylandSocket = m_runtime + QLatin1Char('/') + name;
            }
            m_x11Display = readLine(displayFile);
            int exitCode = -1;
            // swaymsg runs only once all three names are known. The comma operator drops its
            // output and makes the exit code the result.
            return !m_swaySocket.isEmpty() && !m_waylandSocket.isEmpty() &&
                   !m_x11Display.isEmpty() &&
                   (sway({QStringLiteral("-t"), QStringLiteral("get_version")}, &exitCode),
                    exitCode == 0);
        },
        20000);
    if (!up) {
        m_failure = m_compositor.isRunning() ? QStringLiteral("sway did not come up in 20 s")
                                             : QStringLiteral("sway ended at its start");
        return false;
    }
    int exitCode = -1;
    // The display file shows only that the compositor's own user reached Xwayland; this proves
    // that the test's user can connect too.
    if (!poll(
            [&] {
                runClient({QStringLiteral("xprop"), QStringLiteral("-root"),
                           QStringLiteral("-display"), m_x11Display},
                          &exitCode);
                return exitCode == 0;
            },
            20000)) {
        m_failure = QStringLiteral("Xwayland did not answer on %1").arg(m_x11Display);
        return false;
    }
    return true;
}

bool WaylandSession::startPointer() {
    m_pointer = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // WAYLAND_POINTER must be a string literal macro, as QStringLiteral takes nothing else. The
    // helper gets the output's size as its arguments, and its error output goes straight to the
    // test's own.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandSocket);
    m_pointer->setProcessEnvironment(environment);
    m_pointer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_pointer->start(QStringLiteral(WAYLAND_POINTER), {QString::number(m_options.output.width()),
                                                       QString::number(m_options.output.height())});
    // The helper must print "ready" as its first line; anything else, or silence for 10 s, counts
    // as a refusal.
    if (!m_pointer->waitForStarted(5000) || !m_pointer->waitForReadyRead(10000) ||
        m_pointer->readLine().trimmed() != "ready") {
        m_failure = QStringLiteral("the virtual pointer was refused");
        return false;
    }
    return true;
}

// One line out, one line back: the helper must answer each command with exactly one line, or later
// answers would be matched to the wrong command. Waiting for "ok" also keeps successive pointer
// actions in order.
bool WaylandSession::pointer(const QString& command) {
    if (!m_pointer || m_pointer->state() != QProcess::Running)
        return false;
    m_pointer->write(command.toUtf8() + '\n');
    if (!m_pointer->waitForBytesWritten(5000))
        return false;
    // An answer may arrive in pieces, so this waits until a whole line is buffered; the 5 s limit
    // starts anew with each piece.
    while (!m_pointer->canReadLine())
        if (!m_pointer->waitForReadyRead(5000))
            return false;
    return m_pointer->readLine().trimmed() == "ok";
}

bool WaylandSession::startPanel() {
    const QString config = m_runtime + QStringLiteral("/waybar.json");
    const QString style = m_runtime + QStringLiteral("/waybar.css");
    writeText(config, QStringLiteral("{\"layer\": \"top\", \"position\": \"bottom\", \"height\": "
                                     "%1, \"modules-right\": [\"tray\"], \"tray\": "
                                     "{\"icon-size\": 24, \"spacing\": 8}}\n")
                          .arg(kPanelHeight)
                          .toUtf8());
    writeText(style,
              "* { font-family: sans-serif; font-size: 13px; }\n"
              "window#waybar { background: #303030; }\n");
    if (!m_panel.start(
            {QStringLiteral("waybar"), QStringLiteral("-c"), config, QStringLiteral("-s"), style},
            {{QStringLiteral("WAYLAND_DISPLAY"), m_waylandSocket},
             {QStringLiteral("DISPLAY"), QString()},
             {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus}})) {
        m_failure = QStringLiteral("waybar could not be started");
        return false;
    }
    // Ready once the work area lost the panel's strip and the panel hosts tray items.
    const bool ready = poll(
        [&] {
            // With the default output of 768 and a panel of 32 the workspace must shrink to a
            // height of 736. The ping below succeeds only when the tray watcher's name is served
            // on the session's bus, without which tray icons would have nowhere to register.
            const QJsonArray workspaces =
                QJsonDocument::fromJson(
                    sway({QStringLiteral("-t"), QStringLiteral("get_workspaces")}))
                    .array();
            int exitCode = -1;
            runClient(
                {QStringLiteral("gdbus"), QStringLiteral("call"), QStringLiteral("--session"),
                 QStringLiteral("--dest"), QStringLiteral("org.kde.StatusNotifierWatcher"),
                 QStringLiteral("--object-path"), QStringLiteral("/StatusNotifierWatcher"),
                 QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.Peer.Ping")},
                &exitCode);
            return exitCode == 0 && !workspaces.isEmpty() &&
                   rectOf(workspaces.first().toObject().value(QStringLiteral("rect"))).height() ==
                       m_options.output.height() - kPanelHeight;
        },
        20000);
    if (!ready) {
        m_failure = QStringLiteral("waybar did not take its strip and host tray items in 20 s");
        return false;
    }
    // Set only after the panel has proved its strip; until then, or without a panel, workArea() is
    // the whole output.
    m_panelHeight = kPanelHeight;
    return true;
}

QRect WaylandSession::workArea() const {
    return QRect(QPoint(0, 0), m_options.output - QSize(0, m_panelHeight));
}

QProcessEnvironment WaylandSession::nativeEnvironment(QProcessEnvironment environment) const {
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandSocket);
    environment.insert(QStringLiteral("DISPLAY"), m_x11Display);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus);
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // Without a forced platform Qt chooses its own from the displays set above. XAUTHORITY would
    // name a cookie file of some other X server; access here comes from the xhost rule in the
    // configuration.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    return environment;
}

QProcessEnvironment WaylandSession::x11Environment(QProcessEnvironment environment) const {
    // Only the Wayland socket is taken away again; XDG_SESSION_TYPE stays "wayland", as for an X
    // program running inside a Wayland session.
    environment = nativeEnvironment(environment);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

QByteArray WaylandSession::runClient(const QStringList& argv, int* exitCode) const {
    return ChildProcess::run(argv,
                             {{QStringLiteral("WAYLAND_DISPLAY"), m_waylandSocket},
                              {QStringLiteral("DISPLAY"), m_x11Display},
                              {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus}},
                             exitCode);
}

// The socket is named explicitly so that swaymsg talks to this compositor and not to one that the
// surrounding environment points to.
QByteArray WaylandSession::sway(const QStringList& arguments, int* exitCode) const {
    return runClient(
        QStringList{QStringLiteral("swaymsg"), QStringLiteral("-s"), m_swaySocket} + arguments,
        exitCode);
}

bool WaylandSession::swaymsg(const QString& command) const {
    // Starts at -1 so that a run that sets no exit code counts as a failure.
    int exitCode = -1;
    sway({command}, &exitCode);
    return exitCode == 0;
}

bool WaylandSession::mouseMove(const QPoint& position) {
    return pointer(QStringLiteral("move %1 %2").arg(position.x()).arg(position.y()));
}

namespace {
const char* buttonName(int button) {
    // Any number other than 2 or 3 means the left button.
    return button == 3 ? "right" : button == 2 ? "middle" : "left";
}
}  // namespace

bool WaylandSession::mouseDown(int button) {
    return pointer(QStringLiteral("press ") + QLatin1String(buttonName(button)));
}

bool WaylandSession::mouseUp(int button) {
    return pointer(QStringLiteral("release ") + QLatin1String(buttonName(button)));
}

bool WaylandSession::click(const QPoint& position, int button) {
    // Each step runs only if the one before was acknowledged, so there is no press at a wrong
    // place after a failed move.
    return mouseMove(position) && mouseDown(button) && mouseUp(button);
}

bool WaylandSession::drag(const QPoint& from, const QPoint& to) {
    if (!mouseMove(from) || !mouseDown())
        return false;
    // The pauses here, between the steps and before the release let the client handle the press
    // and see separate moves, rather than one jump. They add up to 100 + 10 * 20 + 100 = 400 ms.
    QThread::msleep(100);
    constexpr int kSteps = 10;
    for (int step = 1; step <= kSteps; ++step) {
        // The multiplication comes first: step / kSteps alone would be an integer division, 0
        // until the last step. From 0,0 to 100,50, step 3 gives (300,150) / 10 = 30,15, and step
        // 10 lands exactly on `to`.
        if (!mouseMove(from + (to - from) * step / kSteps))
            return false;
        QThread::msleep(20);
    }
    QThread::msleep(100);
    return mouseUp();
}

QImage WaylandSession::screenshot() const {
    // "-" makes grim write the image to its standard output. Output that is not a PNG, as after a
    // failed run, gives a null QImage.
    return QImage::fromData(runClient({QStringLiteral("grim"), QStringLiteral("-")}), "PNG");
}

// Asks the compositor anew at each call, so the result is a snapshot that does not follow later
// changes. If swaymsg prints no valid JSON, the list is empty.
std::vector<WaylandSession::View> WaylandSession::views() const {
    std::vector<View> found;
    collectViews(
        QJsonDocument::fromJson(sway({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(),
        found);
    return found;
}

// One process may own several windows, such as a main window and its dialogs; they come in tree
// order, with tiled ones before floating ones within a container.
std::vector<WaylandSession::View> WaylandSession::viewsOf(qint64 pid) const {
    std::vector<View> found;
    for (const View& view : views())
        if (view.pid == pid)
            found.push_back(view);
    return found;
}

bool WaylandSession::focus(qint64 pid) const {
    return swaymsg(QStringLiteral("[pid=%1] focus").arg(pid));
}

WaylandSession::View WaylandSession::focusedView() const {
    // When the focus rests on an empty workspace no view carries it, since collectViews() records
    // only nodes with a pid; the caller then gets a View with pid 0.
    for (const View& view : views())
        if (view.focused)
            return view;
    return {};
}

}  // namespace testenv
