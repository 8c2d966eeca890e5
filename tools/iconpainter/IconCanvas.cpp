#include "tools/iconpainter/IconCanvas.h"

#include <QPainterPath>
#include <cmath>

#include "tools/iconpainter/IconPalette.h"

IconCanvas::IconCanvas(int size)
    : m_image(size, size, QImage::Format_ARGB32_Premultiplied), m_scale(size / 16.0) {
    m_image.fill(Qt::transparent);
    m_painter.begin(&m_image);
    m_painter.setRenderHint(QPainter::Antialiasing);
}

int IconCanvas::strokePixels(double weight) const {
    return std::max(1, int(std::lround(weight * m_scale)));
}

QPointF IconCanvas::snapped(QPointF p, int pixels) const {
    const auto snap = [&](double u) {
        const double s = u * m_scale;
        return pixels % 2 ? std::floor(s) + 0.5 : std::round(s);
    };
    return {snap(p.x()), snap(p.y())};
}

QPen IconCanvas::pen(const QColor& ink, int pixels) const {
    QPen pen(ink, pixels);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void IconCanvas::line(QPointF a, QPointF b, const QColor& ink, double weight) {
    const int pixels = strokePixels(weight);
    m_painter.setPen(pen(ink, pixels));
    m_painter.drawLine(snapped(a, pixels), snapped(b, pixels));
}

void IconCanvas::dashed(QPointF a, QPointF b, const QColor& ink, double dash) {
    const int pixels = strokePixels(1);
    QPen p = pen(ink, pixels);
    p.setCapStyle(Qt::FlatCap);
    p.setDashPattern({dash * m_scale / pixels, dash * m_scale / pixels});
    m_painter.setPen(p);
    m_painter.drawLine(snapped(a, pixels), snapped(b, pixels));
}

void IconCanvas::polyline(std::initializer_list<QPointF> points, const QColor& ink, double weight) {
    const int pixels = strokePixels(weight);
    QPolygonF polygon;
    for (const QPointF& p : points)
        polygon << snapped(p, pixels);
    m_painter.setPen(pen(ink, pixels));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPolyline(polygon);
}

void IconCanvas::polygon(std::initializer_list<QPointF> points, const QColor& ink,
                         const QColor& fill, double weight) {
    const int pixels = strokePixels(weight);
    QPolygonF polygon;
    for (const QPointF& p : points)
        polygon << snapped(p, pixels);
    m_painter.setPen(ink.alpha() ? pen(ink, pixels) : QPen(Qt::NoPen));
    m_painter.setBrush(fill);
    m_painter.drawPolygon(polygon);
}

void IconCanvas::box(double x0, double y0, double x1, double y1, const QColor& ink,
                     const QColor& fill, double radius) {
    const int pixels = strokePixels(1);
    const QRectF r(snapped({x0, y0}, pixels), snapped({x1, y1}, pixels));
    m_painter.setPen(ink.alpha() ? pen(ink, pixels) : QPen(Qt::NoPen));
    m_painter.setBrush(fill);
    if (radius > 0)
        m_painter.drawRoundedRect(r, radius * m_scale, radius * m_scale);
    else
        m_painter.drawRect(r);
}

void IconCanvas::dashedBox(double x0, double y0, double x1, double y1, const QColor& ink) {
    dashed({x0, y0}, {x1, y0}, ink);
    dashed({x1, y0}, {x1, y1}, ink);
    dashed({x1, y1}, {x0, y1}, ink);
    dashed({x0, y1}, {x0, y0}, ink);
}

void IconCanvas::cells(double x0, double y0, double x1, double y1, const QColor& fill) {
    const auto edge = [&](double u) { return std::round(u * m_scale); };
    m_painter.fillRect(QRectF(QPointF(edge(x0), edge(y0)), QPointF(edge(x1), edge(y1))), fill);
}

void IconCanvas::ellipse(QPointF centre, double rx, double ry, const QColor& ink,
                         const QColor& fill, double weight) {
    const int pixels = strokePixels(weight);
    m_painter.setPen(ink.alpha() ? pen(ink, pixels) : QPen(Qt::NoPen));
    m_painter.setBrush(fill);
    m_painter.drawEllipse(centre * m_scale, rx * m_scale, ry * m_scale);
}

void IconCanvas::arc(QPointF centre, double r, double startDegrees, double spanDegrees,
                     const QColor& ink, double weight) {
    const int pixels = strokePixels(weight);
    QPen p = pen(ink, pixels);
    p.setCapStyle(Qt::FlatCap);
    m_painter.setPen(p);
    m_painter.setBrush(Qt::NoBrush);
    const QRectF bounds(centre * m_scale - QPointF(r, r) * m_scale, QSizeF(2 * r, 2 * r) * m_scale);
    m_painter.drawArc(bounds, int(startDegrees * 16), int(spanDegrees * 16));
}

void IconCanvas::path(const QPainterPath& path, const QColor& ink, const QColor& fill,
                      double weight) {
    const int pixels = strokePixels(weight);
    QPen p = pen(ink, pixels);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    m_painter.setPen(ink.alpha() ? p : QPen(Qt::NoPen));
    m_painter.setBrush(fill);
    m_painter.drawPath(QTransform::fromScale(m_scale, m_scale).map(path));
}

void IconCanvas::arrowHead(QPointF tip, QPointF from, const QColor& fill, double length) {
    const QPointF d = tip - from;
    const double n = std::hypot(d.x(), d.y());
    const QPointF u = d / n;
    const QPointF side(-u.y(), u.x());
    const QPointF base = tip - u * length;
    QPolygonF head;
    head << tip * m_scale << (base + side * length * 0.6) * m_scale
         << (base - side * length * 0.6) * m_scale;
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(fill);
    m_painter.drawPolygon(head);
}

void IconCanvas::grip(QPointF centre) {
    const double half = size() <= 16 ? 1 : 1.25;
    box(centre.x() - half, centre.y() - half, centre.x() + half, centre.y() + half, kInk, kPaper);
}
