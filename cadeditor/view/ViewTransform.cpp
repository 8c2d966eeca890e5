/*
 * Maps between drawing and screen coordinates through a scale, a centre and a viewport size. Scale
 * changes go through setScale(), which ignores NaN and infinity and clamps the rest, so the
 * divisions by the scale stay defined. matrix() must keep giving the same mapping as toScreen().
 */
#include "cadeditor/view/ViewTransform.h"

#include <algorithm>

namespace cad {

void ViewTransform::setScale(double scale) {
    if (std::isfinite(scale))
        m_scale = std::clamp(scale, kMinScale, kMaxScale);
}

QTransform ViewTransform::matrix() const {
    return QTransform(m_scale, 0, 0, -m_scale, m_viewport.width() / 2.0 - m_center.x * m_scale,
                      m_viewport.height() / 2.0 + m_center.y * m_scale);
}

Box ViewTransform::visibleWorld() const {
    const Point2 a = toWorld(QPointF(0, m_viewport.height()));
    const Point2 b = toWorld(QPointF(m_viewport.width(), 0));
    return {a.x, a.y, b.x, b.y};
}

void ViewTransform::zoomAt(QPointF screen, double factor) {
    const Point2 anchor = toWorld(screen);
    setScale(m_scale * factor);
    // Measured again with the clamped scale: in a 200x100 viewport centred on 0,0, doubling scale
    // 1 at screen 150,50 turns 50,0 into 25,0, so the centre moves by 25.
    const Point2 moved = toWorld(screen);
    m_center = m_center + (anchor - moved);
}

void ViewTransform::panBy(QPointF d) {
    m_center.x -= d.x() / m_scale;
    m_center.y += d.y() / m_scale;
}

void ViewTransform::fit(const Box& box, double margin) {
    if (box.isEmpty()) {
        m_center = {0, 0};
        setScale(1.0);
        return;
    }
    m_center = box.center();
    const double w = std::max(1.0, m_viewport.width() - 2 * margin);
    const double h = std::max(1.0, m_viewport.height() - 2 * margin);
    const double bw = box.width(), bh = box.height();
    if (bw <= 0 && bh <= 0) {
        setScale(1.0);
        return;
    }
    // A flat box is fitted by its other side alone.
    setScale(std::min(bw > 0 ? w / bw : kMaxScale, bh > 0 ? h / bh : kMaxScale));
}

}  // namespace cad
