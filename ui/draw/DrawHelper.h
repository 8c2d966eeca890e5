#pragma once

#include "support/Singleton.h"
#include "ui/gdi/GradientFill.h"
#include "ui/gdi/WinTypes.h"

namespace Ux {

class CDC;

// The toolkit's small drawing primitives, one object per process (first used on the UI
// thread).
class CDrawHelper : public CSingleton<CDrawHelper> {
    friend class CSingleton<CDrawHelper>;

public:
    using GradientFillProc = bool (*)(CDC*, const TRIVERTEX*, unsigned, const GRADIENT_RECT*,
                                      unsigned, unsigned);

    ~CDrawHelper() override = default;

    // The 13 × 13 check box at left, top, with its tick when checked.
    void DrawCheckBox(CDC* dc, int left, int top, bool checked, COLORREF borderColour,
                      COLORREF fillColour, COLORREF tickColour) const;
    // A 1-pixel line from the first point up to, not including, the second.
    void DrawLine(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour) const;
    // A 1-pixel outline on the outermost pixels of the rectangle.
    void DrawBorder(CDC* dc, COLORREF colour, int left, int top, int right, int bottom) const;
    // colour moved amount/255 of the way to white (amount 0 … 255), rounded as MulDiv does.
    COLORREF Lighten(int amount, COLORREF colour) const;
    // weight × a + (1 − weight) × b per channel, truncated (weight 0 … 1).
    COLORREF Blend(COLORREF a, COLORREF b, double weight) const;
    // A two-colour gradient over rect, left to right when horizontal, else top to bottom.
    void FillGradient(CDC* dc, COLORREF startColour, COLORREF endColour, bool horizontal,
                      const RECT& rect) const;

protected:
    CDrawHelper() : CDrawHelper(&GradientFill) {}
    // With no entry the gradient is always drawn by hand.
    explicit CDrawHelper(GradientFillProc gradientFill) : m_gradientFill(gradientFill) {}

private:
    void FillGradientByHand(CDC* dc, COLORREF startColour, COLORREF endColour, bool horizontal,
                            const RECT& rect) const;

    GradientFillProc m_gradientFill;
};

}  // namespace Ux
