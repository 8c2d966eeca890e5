#pragma once

#include "ui/gdi/WinTypes.h"

namespace Ux {

class CDC;

// Fills each rectangle of mesh with a linear blend between its two vertices' colours, left
// to right (GRADIENT_FILL_RECT_H) or top to bottom (GRADIENT_FILL_RECT_V); the right and
// bottom edges are outside, as for any GDI rectangle. False for a bad mode or vertex index.
bool GradientFill(CDC* dc, const TRIVERTEX* vertices, unsigned vertexCount,
                  const GRADIENT_RECT* mesh, unsigned meshCount, unsigned mode);

}  // namespace Ux
