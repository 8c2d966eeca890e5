#pragma once

#include "ui/gdi/WinTypes.h"

namespace Ux {

// A pen as a value: style, width in pixels and colour. The default is the stock black pen.
class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }

    bool CreatePen(int style, int width, COLORREF colour) {
        m_style = style;
        m_width = width < 1 ? 1 : width;
        m_colour = colour;
        return true;
    }

    int Width() const { return m_width; }
    COLORREF Colour() const { return m_colour; }
    bool IsNull() const { return m_style == PS_NULL; }

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_colour = RGB(0, 0, 0);
};

}  // namespace Ux
