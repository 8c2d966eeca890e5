#include "ui/draw/DrawHelper.h"

#include <algorithm>

#include "support/SystemInfo.h"
#include "ui/draw/BrushDC.h"
#include "ui/draw/PenDC.h"
#include "ui/gdi/DC.h"

namespace Ux {

void CDrawHelper::DrawCheckBox(CDC* dc, int left, int top, bool checked, COLORREF borderColour,
                               COLORREF fillColour, COLORREF tickColour) const {
    if (!dc)
        return;
    CPenDC pen(dc, 1, borderColour);
    CBrushDC brush(dc, fillColour);
    dc->Rectangle(left, top, left + 13, top + 13);
    if (!checked)
        return;
    // Upper ends of the tick's seven 3-pixel columns, from left + 3.
    static constexpr int kTickTops[] = {5, 6, 7, 6, 5, 4, 3};
    for (int i = 0; i < 7; ++i) {
        const int x = left + 3 + i;
        const int y = top + kTickTops[i];
        DrawLine(dc, x, y, x, y + 3, tickColour);
    }
}

void CDrawHelper::DrawLine(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour) const {
    if (!dc)
        return;
    CPenDC pen(dc, 1, colour);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

void CDrawHelper::DrawBorder(CDC* dc, COLORREF colour, int left, int top, int right,
                             int bottom) const {
    if (!dc)
        return;
    const int width = right - left;
    const int height = bottom - top;
    dc->FillSolidRect(left, top, width - 1, 1, colour);
    dc->FillSolidRect(left, top, 1, height - 1, colour);
    dc->FillSolidRect(right - 1, top, 1, height, colour);
    dc->FillSolidRect(left, bottom - 1, width, 1, colour);
}

COLORREF CDrawHelper::Lighten(int amount, COLORREF colour) const {
    amount = std::clamp(amount, 0, 255);
    auto lighten = [amount](int c) { return c + MulDiv(255 - c, amount, 255); };
    return RGB(lighten(GetRValue(colour)), lighten(GetGValue(colour)), lighten(GetBValue(colour)));
}

COLORREF CDrawHelper::Blend(COLORREF a, COLORREF b, double weight) const {
    auto blend = [weight](int x, int y) {
        const double mixed = weight * x + (1.0 - weight) * y;
        return std::clamp(static_cast<int>(mixed), 0, 255);
    };
    return RGB(blend(GetRValue(a), GetRValue(b)), blend(GetGValue(a), GetGValue(b)),
               blend(GetBValue(a), GetBValue(b)));
}

void CDrawHelper::FillGradient(CDC* dc, COLORREF startColour, COLORREF endColour, bool horizontal,
                               const RECT& rect) const {
    if (!dc || !dc->HasSurface() || rect.IsRectEmpty())
        return;
    if (startColour == endColour) {
        dc->FillSolidRect(rect, startColour);
        return;
    }
    if (m_gradientFill && CSystemInfo::Instance().IsWindows2000OrLater()) {
        auto vertex = [](int x, int y, COLORREF colour) {
            TRIVERTEX v;
            v.x = x;
            v.y = y;
            v.Red = static_cast<std::uint16_t>(GetRValue(colour) << 8);
            v.Green = static_cast<std::uint16_t>(GetGValue(colour) << 8);
            v.Blue = static_cast<std::uint16_t>(GetBValue(colour) << 8);
            v.Alpha = 0;
            return v;
        };
        const TRIVERTEX vertices[2] = {vertex(rect.left, rect.top, startColour),
                                       vertex(rect.right, rect.bottom, endColour)};
        const GRADIENT_RECT mesh{0, 1};
        m_gradientFill(dc, vertices, 2, &mesh, 1,
                       horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
        return;
    }
    FillGradientByHand(dc, startColour, endColour, horizontal, rect);
}

void CDrawHelper::FillGradientByHand(CDC* dc, COLORREF startColour, COLORREF endColour,
                                     bool horizontal, const RECT& rect) const {
    const int width = std::max(1, rect.Width());
    const int height = std::max(1, rect.Height());
    RECT clip;
    dc->GetClipBox(&clip);
    // Only what can be seen is drawn, one column (row) at a time.
    const RECT area = clip.IsRectEmpty() ? rect : clip.Intersect(rect);
    if (horizontal) {
        for (int x = area.left; x < area.right; ++x) {
            const double weight = 1.0 - static_cast<double>(x - rect.left) / width;
            dc->FillSolidRect(x, area.top, 1, area.Height(), Blend(startColour, endColour, weight));
        }
    } else {
        for (int y = area.top; y < area.bottom; ++y) {
            const double weight = 1.0 - static_cast<double>(y - rect.top) / height;
            dc->FillSolidRect(area.left, y, area.Width(), 1, Blend(startColour, endColour, weight));
        }
    }
}

}  // namespace Ux
