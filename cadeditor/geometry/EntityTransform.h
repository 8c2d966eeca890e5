#pragma once

#include <memory>

#include "cadeditor/document/Entities.h"
#include "cadeditor/geometry/Affine.h"

namespace cad {

// The entity moved, turned, scaled or mirrored by the map. An entity the map cannot keep as
// its own kind becomes the nearest one that can hold it: a circle or arc under unequal scales
// becomes an ellipse, a polyline's arcs turn into short segments. Texts stay readable under a
// mirror: their box is mirrored and their justification follows, their letters are not.
// A dimension's points move; its picture block is the caller's (transformedEntities).
std::unique_ptr<Entity> transformEntity(const Entity& entity, const Affine& m);

// Copies of a block's entities under the map (for exploding and for a dimension's picture).
EntityList transformedEntities(const EntityList& entities, const Affine& m);

}  // namespace cad
