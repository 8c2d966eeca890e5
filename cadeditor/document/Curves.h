#pragma once

// Curve geometry shared by bounds, painting and output: bulge arcs, ellipses and splines as
// paths or points in world coordinates.

#include <optional>
#include <utility>
#include <vector>

#include <QPainterPath>

#include "cadeditor/document/Entities.h"

namespace cad {

struct BulgeArc {
    Point2 center;
    double radius = 0.0;
    double startAngle = 0.0;  // radians
    double sweep = 0.0;       // radians, positive counter-clockwise
};

// The arc that a polyline segment with a non-zero bulge follows from a to b.
BulgeArc bulgeArc(Point2 a, Point2 b, double bulge);

// Appends the arc as a path segment (y up, as the world is); the path must end at its start.
void arcToPath(QPainterPath& path, Point2 center, double radius, double startAngle, double sweep);

QPainterPath polylinePath(const std::vector<PolylineVertex>& vertices, bool closed);

// What a POLYLINE draws can differ from its vertex list: a spline-fit one's frame points
// (vertex flag 16) are not on its curve, and a mesh draws the edges of its faces.
bool drawsOtherThanVertices(const PolylineEntity& polyline);
// The vertices on the curve (for meshes: the mesh's points).
std::vector<PolylineVertex> curveVertices(const PolylineEntity& polyline);
// A polygon mesh's grid or a polyface mesh's visible face edges.
std::vector<std::pair<Point2, Point2>> meshEdges(const PolylineEntity& polyline);
// The path the polyline draws, whatever its kind.
QPainterPath polylineDrawnPath(const PolylineEntity& polyline);
QPainterPath ellipsePath(Point2 center, Point2 majorAxis, double ratio, double startParam,
                         double endParam);
std::vector<Point2> splinePoints(const SplineEntity& spline, int segmentsPerSpan = 8);
std::vector<Point2> bsplinePoints(int degree, const std::vector<double>& knots,
                                  const std::vector<Point2>& controlPoints,
                                  const std::vector<double>& weights, int segmentsPerSpan);
QPainterPath hatchBoundary(const HatchEntity& hatch);  // every loop, by odd parity
// The area the hatch fills by its style (75): every loop by odd parity (0), the outer boundary
// and the islands directly in it (1), or the outer boundary alone (2), by how the loops nest.
QPainterPath hatchFillBoundary(const HatchEntity& hatch);
QPainterPath pathThrough(const std::vector<Point2>& points, bool closed = false);

// The stretch of base + t direction (t >= 0 for a ray) inside the box, as the parameters where
// it enters and leaves; nothing when it misses the box.
std::optional<std::pair<double, double>> clipEndlessLine(Point2 base, Point2 direction, bool ray,
                                                         const Box& box);
bool crossesBox(const XLineEntity& xline, const Box& box);

// Normalised sweep from start to end in degrees, counter-clockwise, in (0, 360].
double arcSweepDegrees(double startAngle, double endAngle);

}  // namespace cad
