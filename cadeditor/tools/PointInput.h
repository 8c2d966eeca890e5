#pragma once

#include <optional>

#include <QString>

#include "cadeditor/document/Geometry.h"

namespace cad {

// A point typed at a prompt, as CAD programs read them: "x,y" absolute, "@dx,dy" relative
// to the last point, "@distance<angle" polar from it, "distance<angle" polar from the
// origin, "@" the last point itself. Angles in degrees counter-clockwise from +x.
struct TypedPoint {
    Point2 point;
    bool relative = false;
    std::optional<double> angle;  // polar input: the angle as typed
    std::optional<double> length;
};

std::optional<TypedPoint> parsePoint(const QString& text, std::optional<Point2> last);

// A plain number ("12.5", "-3", "1e3"); none for anything else.
std::optional<double> parseNumber(const QString& text);

// "12.5", "100", "0.3333": at most four decimals, no trailing zeros, as results are shown.
QString formatNumber(double value);

}  // namespace cad
