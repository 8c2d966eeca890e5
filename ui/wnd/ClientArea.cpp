#include "ui/wnd/ClientArea.h"

#include <QMouseEvent>

#include "ui/gdi/PaintDC.h"
#include "ui/wnd/NonClientArea.h"

namespace Ux {

ClientArea::ClientArea(QWidget* window, NonClientArea* frame) : QWidget(window), m_frame(frame) {
    setObjectName(QStringLiteral("clientArea"));
}

void ClientArea::paintEvent(QPaintEvent* event) {
    CPaintDC dc(this, event);
    m_frame->EraseClientBackground(&dc);
}

void ClientArea::enterEvent(QEnterEvent* event) {
    m_frame->ClientEntered();
    QWidget::enterEvent(event);
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

}  // namespace Ux
