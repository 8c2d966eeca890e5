#pragma once

#include <vector>

#include "cadeditor/geometry/Pieces.h"

namespace cad {

// A point where two pieces meet, with its parameter on each (as Piece::parameterOf gives it).
struct Crossing {
    Point2 point;
    double t1 = 0.0;
    double t2 = 0.0;
};

// Where two pieces cross or touch. An extended piece counts as its whole line or circle, so
// its parameters may lie beyond 0..1 (how the extend, fillet and trim tools look past ends).
// Overlapping collinear segments and concentric arcs have no single crossing: none.
std::vector<Crossing> intersect(const Piece& p, const Piece& q, bool extendP = false,
                                bool extendQ = false);

// Whether a parameter of the piece lies on it (with a little slack at the ends); it is then
// clamped into 0..1, and an arc's point just before its start counts as 0.
bool onPiece(const Piece& piece, double& t);

}  // namespace cad
