#pragma once

#include <vector>

#include <QString>

#include "cadeditor/document/Geometry.h"

namespace cad {

// One family of parallel lines of a hatch pattern, as a DXF HATCH holds it: angle in degrees,
// a line through origin, each next line shifted by offset (in drawing coordinates, so turned
// with the line), dashes positive, gaps negative (empty = continuous).
struct HatchPatternLine {
    double angle = 0.0;
    Point2 origin;
    Point2 offset;
    std::vector<double> dashes;
};

// The line families of the common predefined patterns (ANSI31..38, LINE, NET, DASH, BRICK, ...)
// at the hatch's scale and angle; an unknown name falls back to ANSI31's diagonal lines.
std::vector<HatchPatternLine> hatchPatternLines(const QString& name, double scale, double angle);

}  // namespace cad
