#pragma once

// What the document reads from the objects it keeps as they are: the layouts (names, tab
// order, block and page setup) and the image definitions' file names.

#include <vector>

#include "cadeditor/formats/dxf/ReadContext.h"

namespace cad::dxf {

std::vector<Layout> readLayouts(ReadContext& c);
// Gives every IMAGE of the drawing the file name of its definition.
void linkImages(ReadContext& c, const EntityList& model);

}  // namespace cad::dxf
