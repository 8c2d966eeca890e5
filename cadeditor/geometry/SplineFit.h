#pragma once

#include <vector>

#include "cadeditor/document/Entities.h"

namespace cad {

// The cubic B-spline through the points (quadratic or linear for fewer), by global
// interpolation with chord-length parameters: control points and knots that every reader
// draws the same, and the fit points kept beside them.
SplineEntity splineThrough(const std::vector<Point2>& fitPoints);

}  // namespace cad
