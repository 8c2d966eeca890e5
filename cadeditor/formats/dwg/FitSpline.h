#pragma once

// The control points and knots of a spline that a DWG file holds only by its fit points, as
// the DXF file of the drawing has them: a cubic through the points with chord-length knots,
// its end derivatives the given unit tangents, or without curvature where none is given.

#include <vector>

#include "cadeditor/formats/dwg/BitReader.h"

namespace cad::dwg {

// False (and nothing computed) for fewer than two points or repeated points.
bool fitCubicSpline(const std::vector<Point3>& fit, const Point3& startTangent,
                    const Point3& endTangent, std::vector<double>& knots,
                    std::vector<Point3>& control);

}  // namespace cad::dwg
