#pragma once

#include <memory>
#include <optional>

#include "cadeditor/document/Entities.h"
#include "cadeditor/geometry/Affine.h"

namespace cad {

// The entity moved, turned, scaled or mirrored by the map. An entity the map cannot keep as
// its own kind becomes the nearest one that can hold it: a circle or arc under unequal scales
// becomes an ellipse, a polyline's arcs turn into short segments. Texts stay readable under a
// mirror: their box is mirrored and their justification follows, their letters are not.
// A dimension's points move; its picture block is the caller's (transformedEntities), as is
// the block of a table scaled (tablePictureMap). A MULTILEADER or ACAD_TABLE moves its
// residue's geometry too, so a save writes it where it now is; a hatch's pattern goes with it.
// Null for a kind whose geometry the document does not hold (OtherEntity) under any map but the
// identity: it cannot follow.
std::unique_ptr<Entity> transformEntity(const Entity& entity, const Affine& m);

// Copies of a block's entities under the map (for exploding and for a dimension's picture);
// those that cannot follow are left out.
EntityList transformedEntities(const EntityList& entities, const Affine& m);

// What a table's picture block must undergo when the table does: its placement follows the
// table, so only a scale is left (about the block's base). Null when nothing changes.
std::optional<Affine> tablePictureMap(const Affine& m, Point2 blockBase);

}  // namespace cad
