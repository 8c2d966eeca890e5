#include "ui/gdi/GradientFill.h"

#include <algorithm>

#include "ui/gdi/DC.h"

namespace Ux {

namespace {

// The 16-bit channel at distance step of span from a towards b, truncated, as an 8-bit value.
int Interpolate(int a, int b, int step, int span) {
    return (a + static_cast<int>(static_cast<long long>(b - a) * step / span)) >> 8;
}

}  // namespace

bool GradientFill(CDC* dc, const TRIVERTEX* vertices, unsigned vertexCount,
                  const GRADIENT_RECT* mesh, unsigned meshCount, unsigned mode) {
    if (!dc || !vertices || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V))
        return false;
    for (unsigned i = 0; i < meshCount; ++i) {
        if (mesh[i].UpperLeft >= vertexCount || mesh[i].LowerRight >= vertexCount)
            return false;
    }
    for (unsigned i = 0; i < meshCount; ++i) {
        const TRIVERTEX& from = vertices[mesh[i].UpperLeft];
        const TRIVERTEX& to = vertices[mesh[i].LowerRight];
        const int left = std::min(from.x, to.x);
        const int right = std::max(from.x, to.x);
        const int top = std::min(from.y, to.y);
        const int bottom = std::max(from.y, to.y);
        if (left >= right || top >= bottom)
            continue;
        const bool horizontal = mode == GRADIENT_FILL_RECT_H;
        const int start = horizontal ? from.x : from.y;
        const int span = horizontal ? to.x - from.x : to.y - from.y;
        const int first = horizontal ? left : top;
        const int last = horizontal ? right : bottom;
        for (int position = first; position < last; ++position) {
            const int step = position - start;
            const COLORREF colour = RGB(Interpolate(from.Red, to.Red, step, span),
                                        Interpolate(from.Green, to.Green, step, span),
                                        Interpolate(from.Blue, to.Blue, step, span));
            if (horizontal)
                dc->FillSolidRect(position, top, 1, bottom - top, colour);
            else
                dc->FillSolidRect(left, position, right - left, 1, colour);
        }
    }
    return true;
}

}  // namespace Ux
