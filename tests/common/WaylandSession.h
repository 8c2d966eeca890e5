#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

#include "tests/common/ChildProcess.h"

namespace testenv {

// A private Wayland desktop for one test process: the sway compositor on a headless output of
// its own, with Xwayland beside it, a session bus of its own, optionally a panel along the bottom
// that hosts StatusNotifierItems (waybar), a pointer made through the compositor's
// virtual-pointer protocol and screenshots through grim. The windows float, as on a stacking
// desktop, but for the viewer's, which fills the work area as a maximised window does; a window
// that maps is not focused unless it asks to be, as GNOME and KDE keep the focus. Sway
// refuses to run as root: as root the compositor runs as the unprivileged user "nobody", in a
// runtime folder of its own; its clients reach it by the socket's full path. Everything it
// started ends with it.
class WaylandSession {
public:
    struct Options {
        QSize output{1280, 768};
        bool panel = false;
    };

    explicit WaylandSession(const Options& options);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // False when a part did not come up; failure() says which, in words.
    bool isRunning() const { return m_running; }
    const QString& failure() const { return m_failure; }
    // Whether the machine has what the session needs at all (sway, Xwayland, grim); the tests
    // skip without it, and fail when it is there and does not start.
    static bool isAvailable(QString* missing);

    QSize outputSize() const { return m_options.output; }
    // The output less the panel: where a maximised window goes.
    QRect workArea() const;
    // `environment` for a program on this desktop: natively on Wayland (QT_QPA_PLATFORM
    // unset, as on a member's desktop, or "wayland"), or with only the X display.
    QProcessEnvironment nativeEnvironment(QProcessEnvironment environment) const;
    QProcessEnvironment x11Environment(QProcessEnvironment environment) const;

    // The pointer, as a member's hand drives it; buttons 1 left, 2 middle, 3 right.
    bool mouseMove(const QPoint& position);
    bool mouseDown(int button = 1);
    bool mouseUp(int button = 1);
    bool click(const QPoint& position, int button = 1);
    // A press at `from`, moves in steps to `to`, the release there.
    bool drag(const QPoint& from, const QPoint& to);

    QImage screenshot() const;

    // A window as the compositor has it.
    struct View {
        qint64 pid = 0;
        QString name;
        QString appId;  // the X class for a window through Xwayland
        QString shell;  // "xdg_shell" or "xwayland"
        QRect rect;     // on the output
        QSize surface;  // the size the client drew, which may overhang rect
        bool focused = false;
        bool visible = false;
    };
    std::vector<View> views() const;
    std::vector<View> viewsOf(qint64 pid) const;
    // The view that has the focus; an empty one when none has.
    View focusedView() const;
    // Gives the window of process pid the focus, as the member's click would.
    bool focus(qint64 pid) const;
    bool swaymsg(const QString& command) const;
    // Runs a client of this desktop (xprop, xdotool, gdbus ...) with both displays and the bus.
    QByteArray runClient(const QStringList& argv, int* exitCode = nullptr) const;

private:
    bool start();
    bool startCompositor();
    bool startPointer();
    bool startPanel();
    QByteArray sway(const QStringList& arguments, int* exitCode = nullptr) const;
    bool pointer(const QString& command);

    Options m_options;
    bool m_running = false;
    QString m_failure;
    QString m_runtime;  // the compositor's
    QString m_waylandSocket;
    QString m_x11Display;
    QString m_swaySocket;
    QString m_sessionBus;
    ChildProcess m_bus;
    ChildProcess m_compositor;
    ChildProcess m_panel;
    std::unique_ptr<QProcess> m_pointer;
    int m_panelHeight = 0;
};

}  // namespace testenv
