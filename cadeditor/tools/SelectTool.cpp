#include "cadeditor/tools/SelectTool.h"

#include <QMouseEvent>
#include <QPainter>

#include "cadeditor/tools/Selection.h"
#include "cadeditor/view/CadView.h"

namespace cad {

bool SelectTool::mousePress(ToolContext&, QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    m_pressed = true;
    m_dragging = false;
    m_start = m_end = event->position().toPoint();
    return true;
}

bool SelectTool::mouseMove(ToolContext& context, QMouseEvent* event) {
    if (!m_pressed)
        return false;
    m_end = event->position().toPoint();
    if (!m_dragging && (m_end - m_start).manhattanLength() > 3)
        m_dragging = true;
    if (m_dragging)
        context.view.update();
    return true;
}

bool SelectTool::mouseRelease(ToolContext& context, QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton)
        return false;
    m_pressed = false;
    const bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (m_dragging) {
        m_dragging = false;
        const bool crossing = m_end.x() < m_start.x();
        const std::vector<uint32_t> ids =
            context.view.entitiesInRect(QRect(m_start, m_end).normalized(), crossing);
        if (adding)
            context.selection.add(ids);
        else
            context.selection.set(ids);
        context.view.update();
        return true;
    }
    const uint32_t id = context.view.entityAt(event->position().toPoint());
    if (adding) {
        if (id)
            context.selection.toggle(id);
    } else if (id) {
        context.selection.set({id});
    } else {
        context.selection.clear();
    }
    context.view.update();
    return true;
}

void SelectTool::paintOverlay(ToolContext& context, QPainter& painter) {
    if (!m_dragging)
        return;
    const bool crossing = m_end.x() < m_start.x();
    const QRect rect = QRect(m_start, m_end).normalized();
    const bool dark = context.view.isBlackBackground();
    QColor fill = crossing ? QColor(60, 200, 90, 50) : QColor(60, 120, 255, 50);
    QPen pen(dark ? QColor(220, 220, 220) : QColor(40, 40, 40));
    pen.setStyle(crossing ? Qt::DashLine : Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(fill);
    painter.drawRect(rect);
}

void SelectTool::cancel(ToolContext& context) {
    if (m_dragging)
        context.view.update();
    m_pressed = m_dragging = false;
}

}  // namespace cad
