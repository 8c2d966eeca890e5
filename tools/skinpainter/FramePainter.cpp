/*
 * Draws a small sample window once, cuts the frame's corners and edges out of it, and packs them
 * with the caption's icon, buttons and decoration into a single picture. The constructor does all
 * the work: the sample window comes first, because the other painters copy their caption
 * background from it, and the atlas is sized from the finished pieces before place() puts them in.
 * Afterwards the atlas and the map of rectangles are only read.
 */
#include "tools/skinpainter/FramePainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "tools/skinpainter/CaptionArt.h"
#include "tools/skinpainter/SkinPalette.h"

namespace {

using namespace palette;

// The reference window the edge pieces are cut from.
constexpr int kReferenceWidth = 200;
constexpr int kReferenceHeight = 120;
// Must lie clear of both corner pieces, since this one column stands for the whole straight
// stretch of the caption and the bottom edge.
constexpr int kSampleColumn = 100;
constexpr int kIconTop = 8;
constexpr int kDecorationWidth = 150;

// Traces the outline clockwise from the left edge, just below the top left corner. Qt counts arc
// angles anticlockwise from three o'clock, so each corner sweeps -90: the first runs from 180
// (left) to 90 (top). Every arc starts where the path already stands, so no stray connecting lines
// appear.
QPainterPath RoundedPath(const QRectF& rect, qreal topRadius, qreal bottomRadius) {
    QPainterPath path;
    path.moveTo(rect.left(), rect.top() + topRadius);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * topRadius, 2 * topRadius), 180, -90);
    path.lineTo(rect.right() - topRadius, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * topRadius, rect.top(), 2 * topRadius, 2 * topRadius), 90,
               -90);
    path.lineTo(rect.right(), rect.bottom() - bottomRadius);
    path.arcTo(QRectF(rect.right() - 2 * bottomRadius, rect.bottom() - 2 * bottomRadius,
                      2 * bottomRadius, 2 * bottomRadius),
               0, -90);
    path.lineTo(rect.left() + bottomRadius, rect.bottom());
    path.arcTo(
        QRectF(rect.left(), rect.bottom() - 2 * bottomRadius, 2 * bottomRadius, 2 * bottomRadius),
        270, -90);
    path.closeSubpath();
    return path;
}

// A window shape has no soft edge: a pixel more than half inside the shape is drawn, the
// rest is magenta.
QImage Shaped(const QSize& size, const QPainterPath& shape,
              const std::function<void(QPainter&)>& paint) {
    // The shape is rasterised apart from the content, so its alpha serves only as a yes or no: 128
    // keeps the content pixel at full strength, 127 gives magenta. The content itself is painted
    // unclipped and never fades towards the edge.
    QImage coverage(size, QImage::Format_ARGB32_Premultiplied);
    coverage.fill(Qt::transparent);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape, Qt::white);
    }
    QImage content(size, QImage::Format_ARGB32_Premultiplied);
    content.fill(kBody);
    {
        QPainter painter(&content);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter);
    }
    QImage result(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            result.setPixel(x, y,
                            qAlpha(coverage.pixel(x, y)) >= 128 ? content.pixel(x, y) | 0xFF000000u
                                                                : kMagenta.rgb());
    return result;
}

}  // namespace

FramePainter::FramePainter() {
    // Has to come before the cell painters below, because fillCaption() reads its pixels.
    m_reference = paintReferenceWindow(kReferenceWidth, kReferenceHeight);
    const int w = kReferenceWidth;
    const int h = kReferenceHeight;
    const QImage icon = paintIconCells();
    const QImage minimize = paintButtonCells(false);
    const QImage close = paintButtonCells(true);
    const QImage decoration = paintCaptionDecoration(kDecorationWidth);

    // The height adds up the same rows that y steps through below, so a new row of pieces needs
    // its height in this sum as well.
    m_atlas = QImage(std::max({minimize.width(), decoration.width(), 3 * kCornerWidth + 4}),
                     kCaptionHeight + kBottomHeight + icon.height() + minimize.height() +
                         close.height() + decoration.height(),
                     QImage::Format_RGB32);
    m_atlas.fill(kMagenta);

    const int corner = kCornerWidth;
    place(QStringLiteral("TopLeft"), m_reference.copy(0, 0, corner, kCaptionHeight), {0, 0});
    place(QStringLiteral("Top"), m_reference.copy(kSampleColumn, 0, 1, kCaptionHeight),
          {corner, 0});
    place(QStringLiteral("TopRight"), m_reference.copy(w - corner, 0, corner, kCaptionHeight),
          {corner + 1, 0});
    int y = kCaptionHeight;
    place(QStringLiteral("BottomLeft"),
          m_reference.copy(0, h - kBottomHeight, corner, kBottomHeight), {0, y});
    place(QStringLiteral("Bottom"),
          m_reference.copy(kSampleColumn, h - kBottomHeight, 1, kBottomHeight), {corner, y});
    place(QStringLiteral("BottomRight"),
          m_reference.copy(w - corner, h - kBottomHeight, corner, kBottomHeight), {corner + 1, y});
    // The side edges are single-row samples from row 60, halfway down, and share the bottom
    // corners' row. Right starts two columns after Left, which leaves room for a border of at most
    // two pixels.
    place(QStringLiteral("Left"), m_reference.copy(0, h / 2, kBorder, 1), {2 * corner + 1, y});
    place(QStringLiteral("Right"), m_reference.copy(w - kBorder, h / 2, kBorder, 1),
          {2 * corner + 3, y});
    y += kBottomHeight;
    place(QStringLiteral("SystemMenu"), icon, {0, y});
    y += icon.height();
    place(QStringLiteral("Minimize"), minimize, {0, y});
    y += minimize.height();
    place(QStringLiteral("Close"), close, {0, y});
    y += close.height();
    place(QStringLiteral("Caption"), decoration, {0, y});
}

// The piece must fit inside the atlas at the given position, as QPainter silently cuts off the
// rest while the recorded rectangle keeps the full size. Using a name again replaces its
// rectangle.
void FramePainter::place(const QString& name, const QImage& piece, const QPoint& at) {
    QPainter painter(&m_atlas);
    painter.drawImage(at, piece);
    m_pieces[name] = QRect(at, piece.size());
}

QImage FramePainter::paintReferenceWindow(int width, int height) const {
    const QPainterPath shape = RoundedPath(QRectF(0, 0, width, height), kTopRadius, kBottomRadius);
    return Shaped(QSize(width, height), shape, [&](QPainter& painter) {
        QLinearGradient caption(0, 0, 0, kCaptionHeight);
        caption.setColorAt(0, kCaptionTop);
        caption.setColorAt(1, kCaptionBottom);
        painter.fillRect(QRect(0, 0, width, kCaptionHeight), caption);
        painter.fillRect(QRect(0, 1, width, 1), kCaptionHighlight);
        painter.fillRect(QRect(0, kCaptionHeight - 1, width, 1), kCaptionOutline);
        // The outline runs on the outermost pixels, dark blue along the caption.
        const QPainterPath ring = RoundedPath(QRectF(0.5, 0.5, width - 1, height - 1),
                                              kTopRadius - 0.5, kBottomRadius - 0.5);
        painter.setBrush(Qt::NoBrush);
        // The light outline goes round the whole window first; the clipped second pass then covers
        // its caption part with the darker colour. Reversing the two would lose the caption's
        // outline.
        painter.setPen(QPen(kBodyOutline, 1));
        painter.drawPath(ring);
        painter.setClipRect(QRect(0, 0, width, kCaptionHeight));
        painter.setPen(QPen(kCaptionOutline, 1));
        painter.drawPath(ring);
    });
}

// Every row takes one colour from the sample column, so the image matches the caption from row top
// downwards. top plus the image height must stay within the reference window's 120 rows.
void FramePainter::fillCaption(QImage& image, int top) const {
    for (int y = 0; y < image.height(); ++y) {
        const QRgb pixel = m_reference.pixel(kSampleColumn, top + y);
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, pixel);
    }
}

QImage FramePainter::paintIconCells() const {
    QImage cells(4 * kIconCell, kIconCell, QImage::Format_ARGB32_Premultiplied);
    fillCaption(cells, kIconTop);
    QPainter painter(&cells);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int column = 0; column < 4; ++column) {
        // The mark looks the same in all four cells; dividing by 2.0 keeps the half pixel when the
        // cell size is odd.
        paintMark(painter, QPointF(column * kIconCell + kIconCell / 2.0, kIconCell / 2.0));
    }
    painter.end();
    return cells.convertToFormat(QImage::Format_RGB32);
}

QImage FramePainter::paintButtonCells(bool close) const {
    QImage cells(4 * kButtonCellWidth, kButtonCellHeight, QImage::Format_ARGB32_Premultiplied);
    fillCaption(cells, kButtonTop);
    QPainter painter(&cells);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int column = 0; column < 4; ++column) {
        const QRectF cell(column * kButtonCellWidth, 0, kButtonCellWidth, kButtonCellHeight);
        // A default QColor is invalid, so columns 0 and 3 get no face and show the bare caption
        // behind the glyph. The translucent whites, about 19% and 33%, let the caption's gradient
        // shine through.
        QColor face;
        if (column == 1)
            face = close ? kCloseHover : QColor(255, 255, 255, 48);
        else if (column == 2)
            face = close ? kClosePressed : QColor(255, 255, 255, 84);
        if (face.isValid()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(face);
            painter.drawRoundedRect(cell.adjusted(2, 2, -2, -2), 5, 5);
        }
        const QColor ink = column == 3 ? QColor(255, 255, 255, 150) : QColor(Qt::white);
        painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF centre = cell.center();
        if (close) {
            painter.drawLine(centre + QPointF(-4.5, -4.5), centre + QPointF(4.5, 4.5));
            painter.drawLine(centre + QPointF(4.5, -4.5), centre + QPointF(-4.5, 4.5));
        } else {
            painter.drawLine(centre + QPointF(-5, 0.5), centre + QPointF(5, 0.5));
        }
    }
    painter.end();
    // Everything was blended onto opaque caption pixels, so dropping the alpha channel loses
    // nothing.
    return cells.convertToFormat(QImage::Format_RGB32);
}

QImage FramePainter::paintCaptionDecoration(int width) const {
    QImage decoration(width, kCaptionHeight, QImage::Format_ARGB32_Premultiplied);
    fillCaption(decoration, 0);
    QPainter painter(&decoration);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leave the outline and the highlight alone.
    painter.setClipRect(QRect(0, 2, width, kCaptionHeight - 3));
    // The centre lies 6 pixels below the caption, so only the upper arcs show. With width 150 it
    // sits at x = 126 and the radii are 18, 31, 44 and 57; the largest reaches left to about x =
    // 68, leaving the piece's left end plain caption that joins the stretched background without a
    // seam.
    paintRings(painter, QPointF(width - 24, kCaptionHeight + 6), 18, 13);
    painter.end();
    return decoration.convertToFormat(QImage::Format_RGB32);
}
