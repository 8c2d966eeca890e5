#pragma once

#include <QWidget>

namespace Ux {

class NonClientArea;

// The client area of a top-level window: the parent of its controls. Its background is the
// window's WM_ERASEBKGND, and the pointer entering it leaves the frame.
class ClientArea : public QWidget {
public:
    ClientArea(QWidget* window, NonClientArea* frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    // The client area keeps its mouse events: they never reach the frame beneath it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    NonClientArea* m_frame;
};

}  // namespace Ux
