#pragma once

#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "tests/common/ChildProcess.h"
#include "tests/common/EventWait.h"

struct xcb_connection_t;

namespace testenv {

// A private X display for one test process: Xvfb on a display number of its own, a session
// bus of its own (dbus-daemon), optionally a real EWMH window manager (openbox) and a real tray
// host (trayer), real input through xdotool and screenshots through ImageMagick's import.
// Everything it started ends with it.
class X11Session {
public:
    struct Options {
        bool windowManager = true;
        bool trayHost = false;
        QSize screen{1280, 1024};
    };

    X11Session();
    explicit X11Session(const Options& options);
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // False when Xvfb, or a part asked for, did not come up.
    bool isRunning() const { return m_running; }
    // ":N", for DISPLAY.
    const QString& display() const { return m_display; }
    // For DBUS_SESSION_BUS_ADDRESS.
    const QString& sessionBus() const { return m_sessionBus; }
    QSize screenSize() const { return m_options.screen; }

    bool startWindowManager();
    void stopWindowManager();
    // trayer along the bottom edge, keeping its strip out of the work area as a panel does;
    // true once it owns the tray selection and the window manager keeps its strip free.
    bool startTrayHost();
    void stopTrayHost();
    bool trayHostRunning() const;

    // Pointer and keyboard, as a member's hand would drive them.
    bool mouseMove(const QPoint& position) const;
    bool mouseDown(int button = 1) const;
    bool mouseUp(int button = 1) const;
    bool click(const QPoint& position, int button = 1) const;
    // xdotool key names: "Return", "Escape", "alt+F4", ...
    bool key(const QString& keys) const;
    bool type(const QString& text) const;

    // The whole screen, or one window (by X id) as it is on the screen.
    QImage screenshot() const;
    QImage screenshot(unsigned long window) const;
    // The whole screen, kept in `path` too.
    QImage screenshot(const QString& path) const;

    // `environment` with what a program on this display needs: DISPLAY, the session bus, Qt's
    // xcb platform (no Wayland).
    QProcessEnvironment environmentFor(QProcessEnvironment environment) const;

    // What the window manager publishes: the active window (0 for none), the managed windows
    // of process `pid`, a window's _NET_WM_NAME and the atom names of its _NET_WM_STATE
    // ("_NET_WM_STATE_HIDDEN", ...).
    quint32 activeWindow() const;
    std::vector<quint32> windowsOf(qint64 pid) const;
    QString windowName(quint32 window) const;
    QStringList windowState(quint32 window) const;

    // Runs xdotool with `arguments` on this display; true when it succeeded.
    bool xdotool(const QStringList& arguments) const;

    // The window manager lists the window among its clients.
    bool isManaged(unsigned long window) const;
    // Where the window is on the screen, as the X server has it (xwininfo); empty when unknown.
    QRect windowGeometry(unsigned long window) const;
    // Managed, mapped and at widgetGeometry on the screen: what a screenshot would show.
    bool waitForWindow(unsigned long window, const QRect& widgetGeometry,
                       int timeoutMs = 10000) const;

    // The programs the session runs now: the server, the bus, the window manager, the tray host.
    std::vector<pid_t> processIds();

    // Runs an X program (xprop, xwininfo, xdotool ...) against this display; its output.
    QByteArray run(const QStringList& argv, int* exitCode = nullptr) const;
    // A property of a window as xprop prints it ("_NET_WM_WINDOW_OPACITY(CARDINAL) = 3368601800").
    QString windowProperty(unsigned long window, const QString& property) const;

private:
    bool startServer();
    bool startSessionBus();
    bool focusesNewWindows() const;
    xcb_connection_t* connection() const;
    std::vector<quint32> windowList(quint32 window, const char* property) const;
    std::map<QString, QString> environment() const;

    Options m_options;
    QString m_display;
    QString m_sessionBus;
    bool m_running = false;
    ChildProcess m_server;
    ChildProcess m_bus;
    ChildProcess m_windowManager;
    ChildProcess m_trayHost;
    mutable xcb_connection_t* m_connection = nullptr;  // for the window manager's properties
};

}  // namespace testenv
