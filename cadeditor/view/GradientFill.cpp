/*
 * Builds the brush for a gradient hatch and derives a second colour from a single one.
 * gradientBrush measures the boundary on axes turned by the gradient's angle, sets the colour
 * stops in a box from (0, 0) to (w, h) on those axes, and leaves it to the brush's transform to
 * carry that box into world coordinates.
 */
#include "cadeditor/view/GradientFill.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QRadialGradient>

namespace cad {

namespace {

QColor mixed(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

// Each half of the range has its own blend: 0.25 goes halfway to black, 0.75 halfway to white. A
// tint that is not finite counts as 1.
QColor tintedColor(const QColor& color, double tint) {
    const double t = std::isfinite(tint) ? std::clamp(tint, 0.0, 1.0) : 1.0;
    return t < 0.5 ? mixed(color, Qt::black, 1 - 2 * t) : mixed(color, Qt::white, 2 * t - 1);
}

QBrush gradientBrush(const HatchGradient& gradient, const QPainterPath& boundary,
                     const QColor& first, const QColor& second) {
    const double angle = std::isfinite(gradient.angle) ? gradient.angle : 0.0;
    const Point2 u{std::cos(angle), std::sin(angle)}, v{-u.y, u.x};
    double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
    // Control points of curves are measured too, so the extent may be larger than the outline but
    // not smaller.
    for (int i = 0; i < boundary.elementCount(); ++i) {
        const QPainterPath::Element p = boundary.elementAt(i);
        const double along = p.x * u.x + p.y * u.y, across = p.x * v.x + p.y * v.y;
        u0 = std::min(u0, along);
        u1 = std::max(u1, along);
        v0 = std::min(v0, across);
        v1 = std::max(v1, across);
    }
    // An empty path leaves the starting limits crossed, with no extent to spread the colours over.
    if (!(u1 >= u0 && v1 >= v0))
        return QBrush(first);
    // Gradient coordinates: x along the angle, y across it, from the extent's corner.
    const double w = std::max(u1 - u0, 1e-12), h = std::max(v1 - v0, 1e-12);
    const double shift = std::isfinite(gradient.shift) ? std::clamp(gradient.shift, 0.0, 1.0) : 0;
    // With w = 100, h = 40 and a shift of 1, the middle goes from (50, 20) to (25, 30).
    const double cx = w / 2 - shift * w / 4, cy = h / 2 + shift * h / 4;
    QString kind = gradient.name.trimmed().toUpper();
    const bool inverted = kind.startsWith(QLatin1String("INV"));
    if (inverted)
        kind = kind.mid(3);
    const QColor dark = inverted ? second : first, light = inverted ? first : second;
    QGradient fill;
    if (kind == QLatin1String("CYLINDER")) {
        QLinearGradient g(cx - w / 2, cy, cx + w / 2, cy);
        g.setColorAt(0, dark);
        g.setColorAt(0.5, light);
        g.setColorAt(1, dark);
        fill = g;
    } else if (kind == QLatin1String("SPHERICAL")) {
        QRadialGradient g(QPointF(cx, cy), std::hypot(w, h) / 2);
        g.setColorAt(0, light);
        g.setColorAt(1, dark);
        fill = g;
    } else if (kind == QLatin1String("HEMISPHERICAL")) {
        QRadialGradient g(QPointF(cx, 0), std::hypot(w / 2, h));
        g.setColorAt(0, light);
        g.setColorAt(1, dark);
        fill = g;
    } else if (kind == QLatin1String("CURVED")) {
        QLinearGradient g(cx, 0, cx, h);
        // Dark grows with the square of the height: a quarter of it halfway up. Five stops
        // approximate that curve.
        for (int i = 0; i <= 4; ++i)
            g.setColorAt(i / 4.0, mixed(light, dark, (i / 4.0) * (i / 4.0)));
        fill = g;
    } else {  // LINEAR, and any name not known
        QLinearGradient g(cx - w / 2, cy, cx + w / 2, cy);
        g.setColorAt(0, first);
        g.setColorAt(1, second);
        fill = g;
    }
    // A shifted gradient ends inside the extent: at w = 100 and shift 1 a linear one runs from -25
    // to 75, and the rest keeps the end colour.
    fill.setSpread(QGradient::PadSpread);
    QBrush brush(fill);
    const Point2 origin = u * u0 + v * v0;
    brush.setTransform(QTransform(u.x, u.y, v.x, v.y, origin.x, origin.y));
    return brush;
}

}  // namespace cad
