#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "ui/wnd/SizeMoveLoop.h"
#include "ui/wnd/WinUser.h"

class QEvent;
class QMouseEvent;
class QPaintEvent;

namespace Ux {

class CDC;
class CWnd;

// The frame of a top-level window as Windows models it: the window is the whole widget, its
// client area a child widget inside it, and what lies between is the non-client area. The
// window manager's own frame, when it draws one, lies outside the widget, so by default the
// client area fills the widget; a subclasser that answers WM_NCCALCSIZE makes room for a
// frame the program draws.
//
// The widget's Qt events become the window's messages here: painting WM_NCPAINT, the pointer
// over the frame WM_NCHITTEST, WM_SETCURSOR and the WM_NC mouse messages, sizes WM_SIZE, and
// so on; DefWindowProc's part for them (moving and sizing, the system commands) is here too.
class NonClientArea {
public:
    explicit NonClientArea(CWnd* window);
    ~NonClientArea();
    NonClientArea(const NonClientArea&) = delete;
    NonClientArea& operator=(const NonClientArea&) = delete;

    QWidget* Client() const { return m_client; }

    // An event of the window's widget; true when it became messages and needs no more.
    bool TranslateEvent(QEvent* event);
    // The default processing of the frame's messages; false for other messages.
    bool DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Places the client area (WM_NCCALCSIZE) and the size limits (WM_GETMINMAXINFO) again.
    void FrameChanged();
    // Gives the widget a new size, whatever limits the last WM_GETMINMAXINFO set.
    void Resize(const QSize& size);
    // The window flags that the styles ask of the window manager.
    void StylesChanged();
    void RedrawFrame();
    // The window is gone: the next one starts without a size told.
    void WindowDestroyed();
    void TrackLeave() { m_trackingLeave = true; }
    // The context of the paint that WM_NCPAINT runs in; nullptr outside it.
    CDC* PaintingContext() const { return m_painting; }

    // From the client area.
    void ClientEntered();
    void EraseClientBackground(CDC* dc);

private:
    // A point inside the widget in the coordinates of the frame's messages: the window's
    // rectangle (GetWindowRect) plus the point's offset in it. The pointer's own screen position
    // is no use here: Wayland tells a client none, and a window manager that moves the window
    // need not tell its new place (weston's Xwayland), while within the window the two always
    // agree.
    QPoint WindowPoint(const QPoint& local) const;
    int HitTest(const QPoint& global);
    void TranslateMouse(QMouseEvent* event);
    void LeaveFrame();
    void Paint(QPaintEvent* event);
    void SendSize();
    void ApplySizeLimits();
    bool HasTitleBar() const;

    CWnd* m_window;
    QWidget* m_widget;
    QPointer<QWidget> m_client;
    SizeMoveLoop m_sizeMove;
    CDC* m_painting = nullptr;
    bool m_trackingLeave = false;
    std::pair<WPARAM, QSize> m_lastSize;
};

}  // namespace Ux
