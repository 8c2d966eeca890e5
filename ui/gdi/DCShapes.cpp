#include "ui/gdi/DC.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <utility>
#include <vector>

#include "ui/gdi/Bitmap.h"
#include "ui/gdi/PainterScope.h"

namespace Ux {

void CDC::FillDevice(const QRect& rect, QRgb pixel) {
    // Zero and negative sizes end here, which lets Rectangle pass strips that have collapsed.
    if (rect.isEmpty())
        return;
    if (QImage* image = WritableImage()) {
        // The intersection keeps the pointer arithmetic below inside the image.
        const QRegion area = DrawableRegion() & rect;
        for (const QRect& part : area) {
            for (int y = part.top(); y <= part.bottom(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(image->scanLine(y));
                std::fill(line + part.left(), line + part.left() + part.width(), pixel);
            }
        }
        return;
    }
    if (PainterScope painter{*this}) {
        painter->resetTransform();
        // Source mode replaces the destination instead of blending, matching the direct writes of
        // the image path.
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->fillRect(rect, QColor::fromRgba(pixel));
    }
}

void CDC::PlotDevice(const QPoint* points, int count, QRgb pixel) {
    if (count <= 0)
        return;
    if (QImage* image = WritableImage()) {
        const QRegion area = DrawableRegion();
        // A region of one rectangle equals its bounding box, so the slower test against the region
        // is needed for complex clips alone.
        const bool simple = area.rectCount() <= 1;
        const QRect bounds = area.boundingRect();
        for (int i = 0; i < count; ++i) {
            const QPoint& point = points[i];
            if (!bounds.contains(point) || (!simple && !area.contains(point)))
                continue;
            reinterpret_cast<QRgb*>(image->scanLine(point.y()))[point.x()] = pixel;
        }
        return;
    }
    if (PainterScope painter{*this}) {
        painter->resetTransform();
        // Width 0 makes a cosmetic pen, one pixel wide whatever the transform.
        painter->setPen(QPen(QColor::fromRgba(pixel), 0));
        painter->drawPoints(points, count);
    }
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour) {
    // A negative width or height draws nothing; the corners are not swapped as they are in
    // Rectangle.
    FillDevice(QRect(ToDevice(x, y), QSize(width, height)), ToQRgb(colour));
}

void CDC::FillRect(const RECT& rect, const CBrush& brush) {
    if (!brush.IsHollow())
        FillDevice(ToDevice(rect.left, rect.top, rect.right, rect.bottom), ToQRgb(brush.Colour()));
}

bool CDC::Rectangle(int left, int top, int right, int bottom) {
    if (!HasSurface())
        return false;
    // Reversed corners are put in order first, since the strips below assume left ≤ right and top
    // ≤ bottom.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (m_state.pen.IsNull()) {
        // A rectangle from 0 to 10 is filled on pixels 0 to 8 here, where with a pen it would
        // reach 9.
        if (!m_state.brush.IsHollow())
            FillDevice(ToDevice(left, top, right - 1, bottom - 1), ToQRgb(m_state.brush.Colour()));
        return true;
    }
    // The pen is kept inside the bounds; the brush fills what the pen leaves.
    const int width =
        std::min({m_state.pen.Width(), (right - left + 1) / 2, (bottom - top + 1) / 2});
    // The limit on width rounds half the size up, so a thick pen still covers the middle of an odd
    // size. For a 5 by 5 rectangle and pen 5 the width is 3: the top strip takes rows 0 to 2, the
    // bottom one rows 2 to 4, and the sides and the inside come out empty.
    const QRgb ink = ToQRgb(m_state.pen.Colour());
    if (width > 0) {
        FillDevice(ToDevice(left, top, right, top + width), ink);
        FillDevice(ToDevice(left, bottom - width, right, bottom), ink);
        // The side strips leave out the rows already covered by the top and bottom strips.
        FillDevice(ToDevice(left, top + width, left + width, bottom - width), ink);
        FillDevice(ToDevice(right - width, top + width, right, bottom - width), ink);
    }
    if (!m_state.brush.IsHollow())
        FillDevice(ToDevice(left + width, top + width, right - width, bottom - width),
                   ToQRgb(m_state.brush.Colour()));
    return true;
}

void CDC::SelectPenAndBrush(QPainter& painter) const {
    // Widths of 0 and 1 both become Qt's cosmetic pen, so the line stays one pixel wide.
    painter.setPen(m_state.pen.IsNull() ? QPen(Qt::NoPen)
                                        : QPen(ToQColor(m_state.pen.Colour()),
                                               m_state.pen.Width() > 1 ? m_state.pen.Width() : 0));
    painter.setBrush(m_state.brush.IsHollow() ? QBrush(Qt::NoBrush)
                                              : QBrush(ToQColor(m_state.brush.Colour())));
}

bool CDC::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    PainterScope painter{*this};
    if (!painter)
        return false;
    // Right and bottom are exclusive, so 0 to 10 means pixels 0 to 9: bounds is 10 wide and the
    // path below 9.
    const QRect bounds = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
    // The ellipse sizes are full diameters while Qt takes radii: 8 gives 4. Capping at the bounds
    // keeps the corners from outgrowing the shape.
    const qreal rx = std::min(ellipseWidth, bounds.width()) / 2.0;
    const qreal ry = std::min(ellipseHeight, bounds.height()) / 2.0;
    // The outline of an aliased path from a to b covers the pixels a … b.
    const QRectF path(bounds.left(), bounds.top(), bounds.width() - 1, bounds.height() - 1);
    SelectPenAndBrush(*painter);
    painter->drawRoundedRect(path, rx, ry);
    return true;
}

bool CDC::Ellipse(int left, int top, int right, int bottom) {
    PainterScope painter{*this};
    if (!painter)
        return false;
    const QRect bounds = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
    // One less than the pixel size, as in RoundRect, so that the outline ends on the last pixel
    // inside the bounds.
    const QRectF path(bounds.left(), bounds.top(), bounds.width() - 1, bounds.height() - 1);
    SelectPenAndBrush(*painter);
    painter->drawEllipse(path);
    return true;
}

// The position is kept in logical units, so a SetWindowOrg before the next LineTo also moves where
// that line starts. No surface is needed.
POINT CDC::MoveTo(int x, int y) {
    return std::exchange(m_state.position, POINT{x, y});
}

bool CDC::LineTo(int x, int y) {
    // The position moves before the checks, so it advances even when there is no surface or the
    // pen is null.
    const POINT from = std::exchange(m_state.position, POINT{x, y});
    if (!HasSurface())
        return false;
    if (m_state.pen.IsNull())
        return true;
    const QPoint start = ToDevice(from.x, from.y);
    const QPoint end = ToDevice(x, y);
    if (m_state.pen.Width() > 1) {
        PainterScope painter{*this};
        painter->resetTransform();
        // A flat cap ends the wide line at its end points instead of extending it by half the
        // pen's width.
        painter->setPen(
            QPen(ToQColor(m_state.pen.Colour()), m_state.pen.Width(), Qt::SolidLine, Qt::FlatCap));
        painter->drawLine(start, end);
        return true;
    }
    // Bresenham from start, stopping before end.
    const int dx = std::abs(end.x() - start.x());
    const int dy = std::abs(end.y() - start.y());
    const int stepX = start.x() < end.x() ? 1 : -1;
    const int stepY = start.y() < end.y() ? 1 : -1;
    // One point per step along the longer axis. From (0, 0) to (4, 2) that is 4 points: (0, 0),
    // (1, 0), (2, 1) and (3, 1). Equal ends give none.
    const int count = std::max(dx, dy);
    std::vector<QPoint> points;
    points.reserve(static_cast<size_t>(count));
    int error = dx - dy;
    QPoint point = start;
    for (int i = 0; i < count; ++i) {
        points.push_back(point);
        // Both tests use the error from before this step, so a single step can move along both
        // axes, which makes the diagonal moves.
        const int doubled = 2 * error;
        if (doubled > -dy) {
            error -= dy;
            point.rx() += stepX;
        }
        if (doubled < dx) {
            error += dx;
            point.ry() += stepY;
        }
    }
    PlotDevice(points.data(), static_cast<int>(points.size()), ToQRgb(m_state.pen.Colour()));
    return true;
}

}  // namespace Ux
