#pragma once

#include "ui/gdi/WinTypes.h"

namespace Ux {

// A solid brush as a value, or the hollow brush that fills nothing. The default is the stock
// white brush.
class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }

    static CBrush Hollow() {
        CBrush brush;
        brush.m_hollow = true;
        return brush;
    }

    bool CreateSolidBrush(COLORREF colour) {
        m_colour = colour;
        m_hollow = false;
        return true;
    }

    bool IsHollow() const { return m_hollow; }
    COLORREF Colour() const { return m_colour; }

private:
    COLORREF m_colour = RGB(255, 255, 255);
    bool m_hollow = false;
};

}  // namespace Ux
