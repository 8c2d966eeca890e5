#pragma once

#include "cadeditor/document/DocumentCommands.h"
#include "cadeditor/geometry/Affine.h"

namespace cad {

// The entity under the map, gathered into the edit: as a new entity beside it (copy) or in
// its place. A dimension's own picture block goes along: a copy gets a block of its own.
void putTransformed(DrawingEdit& edit, const Entity& entity, const Affine& m, bool copy);

}  // namespace cad
