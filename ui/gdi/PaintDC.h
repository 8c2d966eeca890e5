#pragma once

#include <QPainter>

#include "ui/gdi/DC.h"

class QPaintEvent;
class QWidget;

namespace Ux {

// The context of one paint event of a widget: draws on the widget, limited to the area the
// event repaints. Build it only inside paintEvent.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(QWidget* widget, const QPaintEvent* event = nullptr);
    ~CPaintDC() override;

private:
    QPainter m_widgetPainter;
};

}  // namespace Ux
