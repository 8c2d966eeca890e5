#include "cadeditor/tools/PointInput.h"

#include <cmath>

#include <QStringList>

namespace cad {

std::optional<double> parseNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<TypedPoint> parsePoint(const QString& input, std::optional<Point2> last) {
    QString text = input.trimmed();
    text.remove(QLatin1Char(' '));
    if (text.isEmpty())
        return std::nullopt;
    TypedPoint typed;
    if (text.startsWith(QLatin1Char('#'))) {
        text.remove(0, 1);
    } else if (text.startsWith(QLatin1Char('@'))) {
        if (!last)
            return std::nullopt;
        typed.relative = true;
        text.remove(0, 1);
        if (text.isEmpty()) {
            typed.point = *last;
            return typed;
        }
    }
    const Point2 origin = typed.relative ? *last : Point2{};
    if (text.contains(QLatin1Char('<'))) {
        const QStringList parts = text.split(QLatin1Char('<'));
        if (parts.size() != 2)
            return std::nullopt;
        const auto length = parseNumber(parts[0]);
        const auto angle = parseNumber(parts[1]);
        if (!length || !angle)
            return std::nullopt;
        const double a = degToRad(*angle);
        typed.point = {origin.x + *length * std::cos(a), origin.y + *length * std::sin(a)};
        typed.angle = *angle;
        typed.length = *length;
        return typed;
    }
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2 && parts.size() != 3)  // a z is read and dropped
        return std::nullopt;
    const auto x = parseNumber(parts[0]);
    const auto y = parseNumber(parts[1]);
    if (!x || !y || (parts.size() == 3 && !parseNumber(parts[2])))
        return std::nullopt;
    typed.point = {origin.x + *x, origin.y + *y};
    return typed;
}

QString formatNumber(double value) {
    if (std::abs(value) < 5e-5)
        value = 0.0;
    QString text = QString::number(value, 'f', 4);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

}  // namespace cad
