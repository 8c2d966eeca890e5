#pragma once

#include <optional>
#include <vector>

#include "cadeditor/geometry/Pieces.h"

namespace cad {

// The closed boundary around a point, as a hatch finds it: the pieces are cut where they
// cross, and the smallest region they enclose that holds the point is walked round edge by
// edge. The outer loop comes first, counter-clockwise; after it the islands inside it (the
// outlines of the separate shapes it holds), so an even-odd fill leaves them out.
struct TracedBoundary {
    std::vector<std::vector<Piece>> loops;
};

std::optional<TracedBoundary> traceBoundary(const std::vector<Piece>& pieces, Point2 inside);

}  // namespace cad
