#pragma once

#include <QPoint>

#include "cadeditor/tools/Tool.h"

namespace cad {

// Picking by click, and by a window dragged open: left to right takes what lies wholly
// inside (window), right to left what it touches (crossing). Shift or Ctrl adds and toggles.
class SelectTool : public Tool {
public:
    QString name() const override { return QStringLiteral("Select"); }
    bool mousePress(ToolContext& context, QMouseEvent* event) override;
    bool mouseMove(ToolContext& context, QMouseEvent* event) override;
    bool mouseRelease(ToolContext& context, QMouseEvent* event) override;
    void paintOverlay(ToolContext& context, QPainter& painter) override;
    void cancel(ToolContext& context) override;

private:
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_start;
    QPoint m_end;
};

}  // namespace cad
