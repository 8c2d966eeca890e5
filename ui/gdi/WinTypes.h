#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <cstdint>

// The few Windows drawing types and constants the toolkit is written in. Colours keep the
// Windows layout 0x00BBGGRR, rectangles are left, top, right, bottom with right and bottom
// outside the rectangle.
namespace Ux {

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int red, int green, int blue) {
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF colour) {
    return colour & 0xFF;
}
constexpr int GetGValue(COLORREF colour) {
    return (colour >> 8) & 0xFF;
}
constexpr int GetBValue(COLORREF colour) {
    return (colour >> 16) & 0xFF;
}

// Opaque Qt pixel value of a colour, and back (alpha is dropped).
constexpr QRgb ToQRgb(COLORREF colour) {
    return 0xFF000000u | (static_cast<QRgb>(GetRValue(colour)) << 16) |
           (static_cast<QRgb>(GetGValue(colour)) << 8) | static_cast<QRgb>(GetBValue(colour));
}
constexpr COLORREF FromQRgb(QRgb pixel) {
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}
inline QColor ToQColor(COLORREF colour) {
    return QColor::fromRgb(ToQRgb(colour));
}

// a × b ÷ c with the quotient rounded half away from zero; −1 when c is 0.
constexpr int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = product < 0 ? -product : product;
    const std::int64_t divisor = c < 0 ? -static_cast<std::int64_t>(c) : c;
    const std::int64_t quotient = (magnitude + divisor / 2) / divisor;
    return static_cast<int>(negative ? -quotient : quotient);
}

struct POINT {
    int x = 0;
    int y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool PtInRect(POINT point) const {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void InflateRect(int dx, int dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    // Empty when the two do not overlap.
    RECT Intersect(const RECT& other) const;

    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    static RECT FromQRect(const QRect& rect) {
        return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    }
    friend bool operator==(const RECT&, const RECT&) = default;
};

inline RECT RECT::Intersect(const RECT& other) const {
    RECT result{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    if (result.IsRectEmpty())
        return {};
    return result;
}

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Stretch modes. Every mode stretches as COLORONCOLOR (nearest neighbour); the toolkit sets
// COLORONCOLOR before each stretch and nothing it draws relies on the others' blending.
constexpr int BLACKONWHITE = 1;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// Raster operation of the blits; only plain copies are drawn.
constexpr std::uint32_t SRCCOPY = 0x00CC0020;

// Region kinds returned by the clipping calls.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// DrawText formats.
constexpr unsigned DT_CENTER = 0x00000001;
constexpr unsigned DT_RIGHT = 0x00000002;
constexpr unsigned DT_VCENTER = 0x00000004;
constexpr unsigned DT_BOTTOM = 0x00000008;
constexpr unsigned DT_WORDBREAK = 0x00000010;
constexpr unsigned DT_SINGLELINE = 0x00000020;
constexpr unsigned DT_EXPANDTABS = 0x00000040;
constexpr unsigned DT_NOCLIP = 0x00000100;
constexpr unsigned DT_CALCRECT = 0x00000400;
constexpr unsigned DT_NOPREFIX = 0x00000800;
constexpr unsigned DT_END_ELLIPSIS = 0x00008000;
constexpr unsigned DT_HIDEPREFIX = 0x00100000;

// ExtTextOut options.
constexpr unsigned ETO_OPAQUE = 0x0002;
constexpr unsigned ETO_CLIPPED = 0x0004;

// Font weights.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// Gradient fills.
constexpr unsigned GRADIENT_FILL_RECT_H = 0;
constexpr unsigned GRADIENT_FILL_RECT_V = 1;

struct TRIVERTEX {
    int x = 0;
    int y = 0;
    std::uint16_t Red = 0;  // the 8-bit value shifted left by 8
    std::uint16_t Green = 0;
    std::uint16_t Blue = 0;
    std::uint16_t Alpha = 0;
};

struct GRADIENT_RECT {
    unsigned UpperLeft = 0;
    unsigned LowerRight = 0;
};

}  // namespace Ux
