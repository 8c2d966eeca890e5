#include "tests/common/X11Session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QThread>
#include <functional>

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
    // Ready once it has announced itself and set up its desktop (the work area comes last).
    return poll(
        [this] {
            const QByteArray root =
                run({QStringLiteral("xprop"), QStringLiteral("-root"),
                     QStringLiteral("_NET_SUPPORTING_WM_CHECK"), QStringLiteral("_NET_WORKAREA")});
            return root.contains("window id") && root.contains("_NET_WORKAREA(CARDINAL) =");
        },
        15000);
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
    return poll([this] { return trayHostRunning(); }, 15000);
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

}  // namespace testenv
