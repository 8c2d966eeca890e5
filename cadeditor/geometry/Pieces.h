#pragma once

// An entity's outline as the editing tools reason about it: line segments and circular arcs,
// exact where the entity has them. Snapping, trimming, filleting, measuring and the hatch
// boundary search all work on these.

#include <vector>

#include "cadeditor/document/Document.h"
#include "cadeditor/geometry/Affine.h"

namespace cad {

struct Piece {
    enum Kind : uint8_t { Segment, Arc };
    Kind kind = Segment;
    Point2 a, b;  // the ends; a full circle starts and ends at the same point
    Point2 center;
    double radius = 0.0;
    double start = 0.0;  // radians
    double sweep = 0.0;  // radians, counter-clockwise when positive; ±2 pi for a full circle
    // Stretches of a flattened ellipse or spline: no midpoints, and only the curve's own ends
    // are endpoints.
    bool approximate = false;
    bool endpointA = true, endpointB = true;
    int index = 0;  // a polyline's segment: the vertex it starts at

    static Piece segment(Point2 a, Point2 b);
    static Piece arc(Point2 center, double radius, double start, double sweep);
    static Piece circle(Point2 center, double radius);
    // The polyline segment from a to b with the given bulge (a segment when it is 0).
    static Piece bulge(Point2 a, Point2 b, double bulge);

    bool isFullCircle() const { return kind == Arc && std::abs(sweep) >= 2 * kPi - 1e-12; }
    double length() const;
    Point2 pointAt(double t) const;    // t from 0 (a) to 1 (b)
    Point2 tangentAt(double t) const;  // unit, in the direction of travel
    Point2 midpoint() const { return pointAt(0.5); }
    // Where p lies along the piece, as its t: for segments the projection (beyond 0..1 off the
    // ends); for arcs the angle from the start in the sweep's direction, 0..2pi/|sweep|.
    double parameterOf(Point2 p) const;
    Point2 closestPoint(Point2 p) const;
    double distanceTo(Point2 p) const { return distance(p, closestPoint(p)); }
    Piece reversed() const;
    // The part between two parameters (t0 < t1).
    Piece part(double t0, double t1) const;
    // The bulge of an arc piece as a polyline vertex carries it.
    double bulgeValue() const;
    Piece transformed(const Affine& m) const;  // for similarities
};

// Angle normalised into [0, 2 pi).
double normalizedAngle(double radians);

// The outline in world coordinates. Inserts and dimensions contribute their blocks' pieces
// (through their transforms, to a few levels); texts, hatches and images none.
std::vector<Piece> entityPieces(const Document& document, const Entity& entity);
std::vector<Piece> polylinePieces(const PolylineEntity& polyline);

}  // namespace cad
