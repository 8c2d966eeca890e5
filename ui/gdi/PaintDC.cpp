#include "ui/gdi/PaintDC.h"

#include <QPaintEvent>
#include <QWidget>

namespace Ux {

CPaintDC::CPaintDC(QWidget* widget, const QPaintEvent* event) : m_widgetPainter(widget) {
    AttachPainter(&m_widgetPainter);
    if (event)
        SetSystemClip(event->region());
}

CPaintDC::~CPaintDC() {
    AttachPainter(nullptr);
}

}  // namespace Ux
