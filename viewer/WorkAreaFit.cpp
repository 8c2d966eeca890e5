#include "viewer/WorkAreaFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// Wayland tells a client no work area: Qt's available geometry is the whole screen there.
// A panel (KDE's is 44 pixels high, GNOME's top bar 32) and a server-side title bar (about 30).
constexpr int kUnknownPanelsHeight = 80;

bool WorkAreaIsKnown() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

WorkAreaFit::WorkAreaFit(QWidget* window, QSize designedMinimum)
    : QObject(window), m_window(window), m_designedMinimum(designedMinimum) {
    window->installEventFilter(this);
    apply();
}

QSize WorkAreaFit::minimumFor(QSize designedMinimum, QSize workArea, QMargins frame) {
    if (workArea.isEmpty())
        return designedMinimum;
    const QSize room(std::max(0, workArea.width() - frame.left() - frame.right()),
                     std::max(0, workArea.height() - frame.top() - frame.bottom()));
    return designedMinimum.boundedTo(room);
}

QMargins WorkAreaFit::frameMargins() const {
    // Known once the window manager framed the window, or Qt drew a frame of its own.
    const QRect outer = m_window->frameGeometry();
    const QRect inner = m_window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void WorkAreaFit::followScreen() {
    QScreen* screen = m_window->screen();
    if (screen == m_screen)
        return;
    if (m_screen)
        disconnect(m_screen, nullptr, this, nullptr);
    m_screen = screen;
    m_maximisedSize = QSize();
    if (screen)
        connect(screen, &QScreen::availableGeometryChanged, this, [this] {
            m_maximisedSize = QSize();
            apply();
        });
}

void WorkAreaFit::apply() {
    followScreen();
    if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // The compositor sizes a maximised window; a minimum above its size would make the
        // window overhang the work area, or be refused (weston ends a client whose maximised
        // surface is not the size it asked for).
        m_window->setMinimumSize(0, 0);
        return;
    }
    QSize workArea = m_screen ? m_screen->availableGeometry().size() : QSize();
    // Until a maximised size tells it, a Wayland desktop's panels and the compositor's title
    // bar are taken to need what GNOME's and KDE's do: a compositor that tiles the window, or
    // sizes it in any other way, then gets a window that fits.
    if (!WorkAreaIsKnown() && !workArea.isEmpty())
        workArea.setHeight(std::max(0, workArea.height() - kUnknownPanelsHeight));
    if (!m_maximisedSize.isEmpty())
        workArea = workArea.isEmpty() ? m_maximisedSize : workArea.boundedTo(m_maximisedSize);
    m_window->setMinimumSize(minimumFor(m_designedMinimum, workArea, frameMargins()));
}

bool WorkAreaFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::WindowStateChange:
            case QEvent::ScreenChangeInternal:
                apply();
                break;
            case QEvent::Resize:
                // A maximised size comes after the state; on Wayland it is the one word of the
                // work area (X11's is Qt's already, and its window managers may resize before
                // they tell the state).
                if (m_window->isMaximized() && !WorkAreaIsKnown()) {
                    const QSize outer =
                        static_cast<QResizeEvent*>(event)->size().grownBy(frameMargins());
                    m_maximisedSize =
                        m_maximisedSize.isEmpty() ? outer : m_maximisedSize.boundedTo(outer);
                }
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}
