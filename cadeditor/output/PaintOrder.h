#pragma once

#include <vector>

#include "cadeditor/document/Document.h"

namespace cad {

// The order in which paper output draws a space's entities. A PDF reader sees every change
// of pen as state written into the page, and the PDF writer compresses all of it: drawing
// the strokes and texts of one colour together, one pen after another, makes a page far
// shorter and quicker to write.
//
// Only what cannot be seen moves: entities keep their order within a colour (where order
// shows nothing), colours keep the order of their first entity, and fills, images,
// viewports and inserts of blocks with fills stay where they are, with nothing moved
// across them. Where strokes of two colours cross, the colour drawn later lies on top, so
// at such crossings the later colour can differ from the drawing's own order.
std::vector<const Entity*> paintOrder(const Document& document, const EntityList& entities);

}  // namespace cad
