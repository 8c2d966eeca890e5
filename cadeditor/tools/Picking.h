#pragma once

#include <vector>

#include "cadeditor/document/Document.h"

namespace cad {

// Distance from a point to what an entity draws (0 inside filled or boxed entities such as
// texts, hatches and inserts), for picking by click.
double entityDistance(const Document& document, const Entity& entity, Point2 p);

// Whether the entity's drawing touches the box, for crossing selection.
bool entityCrosses(const Document& document, const Entity& entity, const Box& box);

}  // namespace cad
