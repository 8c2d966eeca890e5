#pragma once

#include <QPoint>
#include <QRect>

class QMouseEvent;

namespace Ux {

class CWnd;

// Moving and sizing a window with the pointer, between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE.
// The window manager does it where it can (QWindow::startSystemMove and startSystemResize),
// so keyboard moves, edge snapping and the rest behave as for any window; without one that
// supports it the window follows the pointer by hand.
//
// Both start on the button's press, as Windows starts its loop; the window manager then
// anchors the move at the press, so the point the window was taken by stays under the pointer.
class SizeMoveLoop {
public:
    explicit SizeMoveLoop(CWnd* window) : m_window(window) {}

    void BeginMove(const QPoint& global);
    void BeginSize(int hitCode, const QPoint& global);
    // Ends a loop that runs, as when the window hides.
    void Cancel();
    bool IsRunning() const { return m_state == State::System || m_state == State::ByHand; }

    // The window's mouse events while a loop runs; true when the loop used it.
    bool HandleMouse(QMouseEvent* event);

private:
    enum class State { Idle, System, ByHand };

    void Begin();
    void End();
    void FollowPointer(const QPoint& global);

    CWnd* m_window;
    State m_state = State::Idle;
    int m_hitCode = 0;
    QPoint m_pressed;
    QRect m_startGeometry;
};

}  // namespace Ux
