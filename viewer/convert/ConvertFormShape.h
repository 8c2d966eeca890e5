#pragma once

#include <QRegion>

// The conversion window's shape: its rectangle with every corner rounded by the ellipse
// inscribed in the corner's 8 × 8 square. Built as the window always built it: the inner
// rectangle (5, 5, W − 5, H − 5), the four edge strips five pixels wide, and each corner's
// 5 × 5 square without the pixels of its 4 × 4 square that lie outside that ellipse.
QRegion ConvertFormShape(int width, int height);

// The pixels whose centres lie inside the ellipse inscribed in `bounds`, as a window
// system's elliptic region holds them.
QRegion EllipticRegion(const QRect& bounds);
