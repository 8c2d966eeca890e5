#pragma once

// The geometry that MULTILEADER and ACAD_TABLE keep in their residue (the file's groups,
// written back as they are) under a map, so that a save after an edit writes the entity where
// it now is. Lengths follow the map's scale (its mean for an unequal one).

#include "cadeditor/document/RawGroups.h"
#include "cadeditor/geometry/Affine.h"

namespace cad {

// Its points (content base, text and block location, plane origin, leader vertices, landings,
// breaks), directions (text, dogleg, plane axes), sizes, rotations and block placement.
void transformMultiLeaderGroups(RawGroups& groups, const Affine& m);

// Its horizontal direction (AcDbTable 11) turned to direction, and its row heights, column
// widths and cell text heights scaled.
void transformTableGroups(RawGroups& groups, Point2 direction, double scale);

// A block placement (rotation in radians, scale along its own x and y) under the map: as an
// insert follows it, the y scale negative under a mirror.
void mapPlacement(double& rotation, double& scaleX, double& scaleY, const Affine& m);

}  // namespace cad
