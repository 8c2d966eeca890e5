#pragma once

// An X server of the test's own (Xvfb) with a real EWMH window manager (openbox) on it, and what
// a test asks of the desktop: the windows and their states as the window manager publishes them,
// input through xdotool, and screenshots. Both programs end with the object.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <vector>

struct xcb_connection_t;

namespace testenv {

class X11Session {
public:
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // The server answers and the window manager runs.
    bool isReady() const { return m_connection != nullptr && m_windowManagerReady; }
    // ":N"
    const QString& display() const { return m_display; }
    // `environment` for programs on this display (Qt's xcb platform, no Wayland).
    QProcessEnvironment environmentFor(QProcessEnvironment environment) const;

    // _NET_ACTIVE_WINDOW; 0 when none.
    quint32 activeWindow() const;
    // The managed windows (_NET_CLIENT_LIST) of the process `pid` (_NET_WM_PID).
    std::vector<quint32> windowsOf(qint64 pid) const;
    // _NET_WM_NAME
    QString windowName(quint32 window) const;
    // The atom names of _NET_WM_STATE, such as "_NET_WM_STATE_HIDDEN".
    QStringList windowState(quint32 window) const;

    // Runs xdotool with `arguments` on this display; true when it succeeded.
    bool xdotool(const QStringList& arguments) const;
    // The whole screen, also written to `path` when given.
    QImage screenshot(const QString& path = {}) const;

private:
    std::vector<quint32> windowList(quint32 window, const char* property) const;
    bool focusesNewWindows() const;
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    bool m_windowManagerReady = false;
};

}  // namespace testenv
