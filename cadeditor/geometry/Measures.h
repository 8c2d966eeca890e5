#pragma once

#include <optional>
#include <vector>

#include "cadeditor/document/Entities.h"
#include "cadeditor/geometry/Pieces.h"

namespace cad {

// The length along an entity's outline (a polyline's over all its segments, a circle's
// circumference); none for entities without one (texts, inserts, hatches).
std::optional<double> entityLength(const Entity& entity);

// The area an entity closes (circles, closed polylines, whole ellipses, closed splines,
// hatches without their islands); none for open or arealess entities.
std::optional<double> entityArea(const Entity& entity);

// Signed area of a closed chain of pieces (positive counter-clockwise), arcs exactly.
double loopArea(const std::vector<Piece>& loop);
// Area of the polygon through the points, whichever way round.
double polygonArea(const std::vector<Point2>& points);
double polygonPerimeter(const std::vector<Point2>& points);

// Whether the point lies inside the closed polygon (even-odd).
bool polygonContains(const std::vector<Point2>& polygon, Point2 p);

}  // namespace cad
