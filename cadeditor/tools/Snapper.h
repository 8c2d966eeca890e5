#pragma once

#include <optional>

#include "cadeditor/document/Document.h"

namespace cad {

class SpatialIndex;
struct SnapSettings;

enum class SnapKind { Endpoint, Midpoint, Intersection, Perpendicular, Nearest };

struct SnapHit {
    SnapKind kind = SnapKind::Nearest;
    Point2 point;
};

QString snapName(SnapKind kind);  // as the member sees it: "끝점", ...

// The object snap under the cursor: of the active snaps' points within the aperture (world
// units) of the cursor, the nearest one; Nearest only when no other is there. Perpendicular
// needs the point the rubber band starts from. Entities on hidden layers give nothing.
std::optional<SnapHit> findSnap(const Document& document, const SpatialIndex& index,
                                const SnapSettings& snaps, Point2 cursor, double aperture,
                                std::optional<Point2> from = std::nullopt);

}  // namespace cad
