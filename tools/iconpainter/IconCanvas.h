#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <initializer_list>

// One icon being drawn, at 16 or 24 pixels, from coordinates on a 16-unit grid: a point x.5
// is the centre of pixel x at 16. Strokes are 1 pixel wide at 16 and 2 at 24, and straight ones
// are put on whole pixels at either size, so that they stay sharp.
class IconCanvas {
public:
    explicit IconCanvas(int size);

    QImage image() const { return m_image; }
    int size() const { return m_image.width(); }

    void line(QPointF a, QPointF b, const QColor& ink, double weight = 1);
    void dashed(QPointF a, QPointF b, const QColor& ink, double dash = 2);
    void polyline(std::initializer_list<QPointF> points, const QColor& ink, double weight = 1);
    void polygon(std::initializer_list<QPointF> points, const QColor& ink, const QColor& fill,
                 double weight = 1);
    // A rectangle through the stroke centres (x0, y0) and (x1, y1).
    void box(double x0, double y0, double x1, double y1, const QColor& ink, const QColor& fill,
             double radius = 0);
    void dashedBox(double x0, double y0, double x1, double y1, const QColor& ink);
    // Whole pixel cells from (x0, y0) up to, not including, (x1, y1).
    void cells(double x0, double y0, double x1, double y1, const QColor& fill);
    void ellipse(QPointF centre, double rx, double ry, const QColor& ink, const QColor& fill,
                 double weight = 1);
    void arc(QPointF centre, double r, double startDegrees, double spanDegrees, const QColor& ink,
             double weight = 1);
    void path(const QPainterPath& path, const QColor& ink, const QColor& fill, double weight = 1);
    // A filled arrowhead at `tip`, pointing away from `from`.
    void arrowHead(QPointF tip, QPointF from, const QColor& fill, double length = 3.5);
    // An entity's grip: a small white square with a dark edge.
    void grip(QPointF centre);

private:
    int strokePixels(double weight) const;
    QPointF snapped(QPointF p, int pixels) const;
    QPen pen(const QColor& ink, int pixels) const;

    QImage m_image;
    double m_scale;
    QPainter m_painter;
};
