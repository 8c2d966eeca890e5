#pragma once

#include <QImage>
#include <set>
#include <utility>

#include "ui/draw/CompatibleDC.h"
#include "ui/gdi/Bitmap.h"
#include "ui/gdi/WinTypes.h"

using Pixels = std::set<std::pair<int, int>>;

// The colours the drawing tests paint with.
inline constexpr Ux::COLORREF kGrey = Ux::RGB(128, 128, 128);
inline constexpr Ux::COLORREF kRed = Ux::RGB(255, 0, 0);
inline constexpr Ux::COLORREF kBlue = Ux::RGB(0, 0, 255);
inline constexpr Ux::COLORREF kWhite = Ux::RGB(255, 255, 255);
inline constexpr Ux::COLORREF kBlack = Ux::RGB(0, 0, 0);
inline constexpr Ux::COLORREF kMagenta = Ux::RGB(255, 0, 255);

// A memory context over a bitmap of one colour, and ways to read back what was drawn.
struct Canvas {
    Canvas(int width, int height, Ux::COLORREF background) : dc(nullptr, &bitmap) {
        bitmap.CreateBitmap(width, height);
        bitmap.GetSafeHandle()->fill(Ux::ToQRgb(background));
    }

    const QImage& Image() const { return *bitmap.GetSafeHandle(); }
    Ux::COLORREF At(int x, int y) const { return Ux::FromQRgb(Image().pixel(x, y)); }

    Pixels PixelsOf(Ux::COLORREF colour) const {
        Pixels found;
        for (int y = 0; y < Image().height(); ++y)
            for (int x = 0; x < Image().width(); ++x)
                if (At(x, y) == colour)
                    found.insert({x, y});
        return found;
    }
    Pixels PixelsNotOf(Ux::COLORREF colour) const {
        Pixels found;
        for (int y = 0; y < Image().height(); ++y)
            for (int x = 0; x < Image().width(); ++x)
                if (At(x, y) != colour)
                    found.insert({x, y});
        return found;
    }

    Ux::CBitmap bitmap;
    Ux::CCompatibleDC dc;
};

// Every pixel of the rectangle left, top, right, bottom (right and bottom outside).
inline Pixels Area(int left, int top, int right, int bottom) {
    Pixels pixels;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            pixels.insert({x, y});
    return pixels;
}

inline Pixels Without(Pixels pixels, const Pixels& removed) {
    for (const auto& pixel : removed)
        pixels.erase(pixel);
    return pixels;
}

// A bitmap filled by pixel(x, y) → colour.
template <typename F>
inline void Paint(Ux::CBitmap& bitmap, int width, int height, F pixel) {
    bitmap.CreateBitmap(width, height);
    QImage* image = bitmap.GetSafeHandle();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel(x, y, Ux::ToQRgb(pixel(x, y)));
}
