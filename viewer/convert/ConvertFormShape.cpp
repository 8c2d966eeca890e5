#include "viewer/convert/ConvertFormShape.h"

#include <cmath>

namespace {

// Left, top, right and bottom, the right and bottom edges outside.
QRegion Box(int left, int top, int right, int bottom) {
    return QRegion(left, top, right - left, bottom - top);
}

// A corner's 5 × 5 square less what its 4 × 4 square has outside the ellipse of its 8 × 8
// square; (x, y) is the corner point, (dx, dy) points into the window.
QRegion CornerPiece(int x, int y, int dx, int dy) {
    const auto square = [&](int size) {
        return Box(std::min(x, x + dx * size), std::min(y, y + dy * size),
                   std::max(x, x + dx * size), std::max(y, y + dy * size));
    };
    const QRect eight = square(8).boundingRect();
    return square(5) - (square(4) - EllipticRegion(eight));
}

}  // namespace

QRegion ConvertFormShape(int width, int height) {
    QRegion shape = Box(5, 5, width - 5, height - 5);
    shape += Box(5, 0, width - 5, 5);
    shape += Box(0, 5, 5, height - 5);
    shape += Box(width - 5, 5, width, height - 5);
    shape += Box(5, height - 5, width - 5, height);
    shape += CornerPiece(0, 0, 1, 1);
    shape += CornerPiece(width, 0, -1, 1);
    shape += CornerPiece(0, height, 1, -1);
    shape += CornerPiece(width, height, -1, -1);
    return shape;
}

QRegion EllipticRegion(const QRect& bounds) {
    QRegion region;
    if (bounds.isEmpty())
        return region;
    const double cx = bounds.x() + bounds.width() / 2.0, cy = bounds.y() + bounds.height() / 2.0;
    const double a = bounds.width() / 2.0, b = bounds.height() / 2.0;
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        const double v = (y + 0.5 - cy) / b;
        if (v * v >= 1.0)
            continue;
        const double half = a * std::sqrt(1.0 - v * v);
        // x + 0.5 strictly within half of cx.
        const int first = static_cast<int>(std::floor(cx - half - 0.5)) + 1;
        const int last = static_cast<int>(std::ceil(cx + half - 0.5)) - 1;
        if (last >= first)
            region += QRect(first, y, last - first + 1, 1);
    }
    return region;
}
