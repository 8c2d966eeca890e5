#pragma once

// Curve geometry shared by bounds, painting and output: bulge arcs, ellipses and splines as
// paths or points in world coordinates.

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
QPainterPath ellipsePath(Point2 center, Point2 majorAxis, double ratio, double startParam,
                         double endParam);
std::vector<Point2> splinePoints(const SplineEntity& spline, int segmentsPerSpan = 8);
std::vector<Point2> bsplinePoints(int degree, const std::vector<double>& knots,
                                  const std::vector<Point2>& controlPoints,
                                  const std::vector<double>& weights, int segmentsPerSpan);
QPainterPath hatchBoundary(const HatchEntity& hatch);
QPainterPath pathThrough(const std::vector<Point2>& points, bool closed = false);

// Normalised sweep from start to end in degrees, counter-clockwise, in (0, 360].
double arcSweepDegrees(double startAngle, double endAngle);

}  // namespace cad
