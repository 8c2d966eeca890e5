#include "ui/wnd/SizeMoveLoop.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "ui/wnd/Wnd.h"

namespace Ux {

namespace {

Qt::Edges EdgesOf(int hitCode) {
    switch (hitCode) {
        case HTLEFT:
            return Qt::LeftEdge;
        case HTRIGHT:
            return Qt::RightEdge;
        case HTTOP:
            return Qt::TopEdge;
        case HTBOTTOM:
            return Qt::BottomEdge;
        case HTTOPLEFT:
            return Qt::TopEdge | Qt::LeftEdge;
        case HTTOPRIGHT:
            return Qt::TopEdge | Qt::RightEdge;
        case HTBOTTOMLEFT:
            return Qt::BottomEdge | Qt::LeftEdge;
        case HTBOTTOMRIGHT:
            return Qt::BottomEdge | Qt::RightEdge;
        default:
            return {};
    }
}

}  // namespace

void SizeMoveLoop::BeginMove(const QPoint& global) {
    if (m_state != State::Idle)
        return;
    m_hitCode = HTCAPTION;
    m_pressed = global;
    Begin();
}

void SizeMoveLoop::BeginSize(int hitCode, const QPoint& global) {
    if (m_state != State::Idle || EdgesOf(hitCode) == Qt::Edges())
        return;
    m_hitCode = hitCode;
    m_pressed = global;
    Begin();
}

void SizeMoveLoop::Cancel() {
    if (IsRunning())
        End();
}

bool SizeMoveLoop::HandleMouse(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    // The second press of a double-click ends the loop its first half began; the click itself
    // is the window's.
    if (event->type() == QEvent::MouseButtonDblClick) {
        Cancel();
        return false;
    }
    switch (m_state) {
        case State::Idle:
            return false;
        case State::System:
            // A new press: the loop ended without telling (a Wayland compositor keeps the
            // release, and the pointer may not have moved since), and the press is the
            // window's.
            if (event->type() == QEvent::MouseButtonPress) {
                End();
                return false;
            }
            // Qt reports the end of the window manager's loop as the button's release; a
            // pointer that moves with the button up means it ended without telling.
            if (event->type() == QEvent::MouseButtonRelease ||
                (event->type() == QEvent::MouseMove && !(event->buttons() & Qt::LeftButton))) {
                End();
                return true;
            }
            return event->type() != QEvent::MouseMove;
        case State::ByHand:
            if (event->type() == QEvent::MouseMove) {
                FollowPointer(global);
            } else if (event->type() == QEvent::MouseButtonRelease) {
                FollowPointer(global);
                End();
            }
            return true;
    }
    return false;
}

void SizeMoveLoop::Begin() {
    QWidget* widget = m_window->GetWidget();
    m_window->SendMessage(WM_ENTERSIZEMOVE);
    m_startGeometry = widget->geometry();
    const bool moving = m_hitCode == HTCAPTION;
    QWindow* handle = widget->windowHandle();
    const bool system = handle && (moving ? handle->startSystemMove()
                                          : handle->startSystemResize(EdgesOf(m_hitCode)));
    if (system) {
        m_state = State::System;
        return;
    }
    m_state = State::ByHand;
    widget->grabMouse();
}

void SizeMoveLoop::End() {
    if (m_state == State::ByHand)
        m_window->GetWidget()->releaseMouse();
    m_state = State::Idle;
    m_window->SendMessage(WM_EXITSIZEMOVE);
}

void SizeMoveLoop::FollowPointer(const QPoint& global) {
    QWidget* widget = m_window->GetWidget();
    const QPoint delta = global - m_pressed;
    if (m_hitCode == HTCAPTION) {
        // Client coordinates: a window manager's frame margins play no part.
        widget->setGeometry(m_startGeometry.translated(delta));
        return;
    }
    const Qt::Edges edges = EdgesOf(m_hitCode);
    const QSize minimum = widget->minimumSize();
    const QSize maximum = widget->maximumSize();
    QRect geometry = m_startGeometry;
    if (edges & Qt::LeftEdge)
        geometry.setLeft(std::clamp(geometry.left() + delta.x(),
                                    geometry.right() + 1 - maximum.width(),
                                    geometry.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        geometry.setRight(std::clamp(geometry.right() + delta.x(),
                                     geometry.left() - 1 + minimum.width(),
                                     geometry.left() - 1 + maximum.width()));
    if (edges & Qt::TopEdge)
        geometry.setTop(std::clamp(geometry.top() + delta.y(),
                                   geometry.bottom() + 1 - maximum.height(),
                                   geometry.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        geometry.setBottom(std::clamp(geometry.bottom() + delta.y(),
                                      geometry.top() - 1 + minimum.height(),
                                      geometry.top() - 1 + maximum.height()));
    widget->setGeometry(geometry);
}

}  // namespace Ux
