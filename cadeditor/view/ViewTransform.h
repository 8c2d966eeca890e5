#pragma once

#include <QPointF>
#include <QSize>
#include <QTransform>

#include "cadeditor/document/Geometry.h"

namespace cad {

// World (y up, drawing units) to screen (y down, pixels): a scale and the world point shown at
// the viewport's centre.
class ViewTransform {
public:
    double scale() const { return m_scale; }  // pixels per drawing unit
    Point2 center() const { return m_center; }
    QSize viewport() const { return m_viewport; }
    void setViewport(QSize size) { m_viewport = size; }
    void setScale(double scale);
    void setCenter(Point2 center) { m_center = center; }

    QPointF toScreen(Point2 p) const {
        return {(p.x - m_center.x) * m_scale + m_viewport.width() / 2.0,
                (m_center.y - p.y) * m_scale + m_viewport.height() / 2.0};
    }
    Point2 toWorld(QPointF s) const {
        return {(s.x() - m_viewport.width() / 2.0) / m_scale + m_center.x,
                m_center.y - (s.y() - m_viewport.height() / 2.0) / m_scale};
    }
    QTransform matrix() const;
    Box visibleWorld() const;

    // Keeps the world point under the screen point where it is.
    void zoomAt(QPointF screen, double factor);
    void panBy(QPointF screenDelta);
    // Shows the box whole, with a margin of pixels on every side.
    void fit(const Box& box, double marginPixels = 20.0);

    static constexpr double kMinScale = 1e-9;
    static constexpr double kMaxScale = 1e9;

private:
    double m_scale = 1.0;
    Point2 m_center;
    QSize m_viewport{1, 1};
};

}  // namespace cad
