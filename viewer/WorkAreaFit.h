#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Keeps a main window within its screen's work area: its minimum size is the designed one
// where the work area has room for it and the work area less the window's frame where it has
// not, and while maximised it has none, so that the compositor's size is the size it takes.
//
// Qt knows the work area only where the window system tells it (X11's _NET_WORKAREA); Wayland
// tells a client none, and Qt takes the whole screen for it. A maximised window's outer size
// is the work area there, so the least one seen since the window was shown bounds it; before
// one is seen, room for a panel and a title bar is left.
class WorkAreaFit : public QObject {
public:
    // Sets the minimum at once and follows the window from then on; parented to it.
    WorkAreaFit(QWidget* window, QSize designedMinimum);

    // The minimum size for a work area and a window frame of these sizes.
    static QSize minimumFor(QSize designedMinimum, QSize workArea, QMargins frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    void followScreen();
    QMargins frameMargins() const;

    QWidget* m_window;
    QSize m_designedMinimum;
    // The least outer size the window had while maximised on its current screen; empty before.
    QSize m_maximisedSize;
    QPointer<QScreen> m_screen;
};
