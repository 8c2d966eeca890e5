#pragma once

#include "cadeditor/document/Entities.h"

namespace cad {

// An entity's own line type scale (DXF 48) stays among the groups the file held for it: few
// entities have one, and the pattern of a line is looked at only when it is drawn dashed.
double entityLinetypeScale(const Entity& entity);
// A scale of 1 on an entity without one leaves it without.
void setEntityLinetypeScale(Entity& entity, double scale);

}  // namespace cad
