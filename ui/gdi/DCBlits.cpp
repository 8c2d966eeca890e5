/*
 * Copies pixels from one context's surface to another's, at the same size or stretched, optionally
 * leaving out one colour. The public blits all lead to Blit, which checks its input and turns both
 * positions into device units. Equal sizes go straight to PutImage; otherwise StretchNearest first
 * builds a scaled picture. PutImage trims the copy to the part of the source that exists, then
 * writes an image's scan lines directly or hands the picture to a painter.
 */
#include "ui/gdi/DC.h"

#include <QImage>
#include <QPainter>
#include <cstring>
#include <optional>
#include <vector>

#include "ui/gdi/Bitmap.h"
#include "ui/gdi/PainterScope.h"

namespace Ux {

namespace {

// The top byte is masked off, so a pixel's alpha has no say in the match.
bool IsTransparentKey(QRgb pixel, QRgb key) {
    return ((pixel ^ key) & 0x00FFFFFFu) == 0;
}

// Premultiplied source over destination.
QRgb Over(QRgb source, QRgb destination) {
    const uint alpha = qAlpha(source);
    if (alpha == 255)
        return source;
    if (alpha == 0)
        return destination;
    const uint rest = 255 - alpha;
    // Adding 127 rounds the division to nearest. Source 128 with alpha 128 over 255 gives 128 +
    // (255 × 127 + 127) / 255 = 128 + 127 = 255. A premultiplied channel is at most its alpha, so
    // the sum stays within 255.
    auto channel = [rest](uint s, uint d) { return s + (d * rest + 127) / 255; };
    return qRgba(
        channel(qRed(source), qRed(destination)), channel(qGreen(source), qGreen(destination)),
        channel(qBlue(source), qBlue(destination)), channel(qAlpha(source), qAlpha(destination)));
}

// Goes by the format, not by the pixels: a premultiplied picture is blended even when it is opaque
// throughout.
bool HasAlpha(const QImage& image) {
    return image.format() == QImage::Format_ARGB32_Premultiplied;
}

// For each destination offset 0 … count − 1, the source index sourceStart + ⌊i × sourceCount ÷
// count⌋, or −1 where that falls outside 0 … limit − 1.
std::vector<int> NearestIndices(int count, int sourceStart, int sourceCount, int limit) {
    std::vector<int> indices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The product is taken in 64 bits so that large sizes do not overflow. Count 4, start 3,
        // source count 2 and limit 4 give 3, 3, 4, 4, of which the last two become −1.
        const int index =
            sourceStart + static_cast<int>(static_cast<std::int64_t>(i) * sourceCount / count);
        indices[static_cast<size_t>(i)] = index >= 0 && index < limit ? index : -1;
    }
    return indices;
}

// COLORONCOLOR stretching: each target pixel takes the nearest source pixel. Pixels outside the
// source, and those of the transparent colour when one is given, stay see-through; `complete`
// becomes false when some target pixel had no source pixel.
QImage StretchNearest(const QImage& image, QPoint from, QSize size, QSize sourceSize,
                      std::optional<QRgb> key, bool& complete) {
    // Columns and rows are mapped once up front, so the pixel loop needs look-ups but no
    // divisions.
    const std::vector<int> columns =
        NearestIndices(size.width(), from.x(), sourceSize.width(), image.width());
    const std::vector<int> rows =
        NearestIndices(size.height(), from.y(), sourceSize.height(), image.height());
    QImage scaled(size, QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < size.height(); ++row) {
        QRgb* out = reinterpret_cast<QRgb*>(scaled.scanLine(row));
        const int sourceRow = rows[static_cast<size_t>(row)];
        const QRgb* in = sourceRow >= 0
                             ? reinterpret_cast<const QRgb*>(image.constScanLine(sourceRow))
                             : nullptr;
        for (int column = 0; column < size.width(); ++column) {
            const int sourceColumn = columns[static_cast<size_t>(column)];
            QRgb pixel = 0;
            if (in && sourceColumn >= 0)
                pixel = in[sourceColumn];
            else
                complete = false;
            // In the premultiplied format 0 is fully see-through, so blending keeps the
            // destination's pixel there.
            if (key && IsTransparentKey(pixel, *key))
                pixel = 0;
            out[column] = pixel;
        }
    }
    return scaled;
}

}  // namespace

bool CDC::BitBlt(int x, int y, int width, int height, const CDC* source, int sourceX, int sourceY,
                 std::uint32_t rop) {
    return StretchBlt(x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

bool CDC::StretchBlt(int x, int y, int width, int height, const CDC* source, int sourceX,
                     int sourceY, int sourceWidth, int sourceHeight, std::uint32_t rop) {
    // A plain copy is the one raster operation supported; others are refused before anything is
    // drawn.
    if (rop != SRCCOPY)
        return false;
    return Blit(x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                std::nullopt);
}

bool CDC::TransparentBlt(int x, int y, int width, int height, const CDC* source, int sourceX,
                         int sourceY, int sourceWidth, int sourceHeight, COLORREF transparent) {
    return Blit(x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                ToQRgb(transparent));
}

bool CDC::Blit(int x, int y, int width, int height, const CDC* source, int sourceX, int sourceY,
               int sourceWidth, int sourceHeight, std::optional<QRgb> key) {
    if (!source)
        return false;
    QPoint offset;
    const QImage* image = source->ReadableImage(&offset);
    // Sizes must be positive, so mirroring by a negative size is refused and NearestIndices gets a
    // usable count.
    if (!image || !HasSurface() || width <= 0 || height <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0)
        return false;
    // The source point uses the source's window origin and the target point this context's. The
    // offset then leads from the source's device units to pixels of its image.
    const QPoint from = source->ToDevice(sourceX, sourceY) + offset;
    const QPoint to = ToDevice(x, y);
    // Without scaling no intermediate picture is needed, and PutImage applies the key itself.
    if (width == sourceWidth && height == sourceHeight) {
        PutImage(to, *image, QRect(from, QSize(width, height)), key);
        return true;
    }
    bool complete = true;
    QImage scaled = StretchNearest(*image, from, QSize(width, height),
                                   QSize(sourceWidth, sourceHeight), key, complete);
    // A whole opaque copy needs no blending; left-out pixels do.
    if (!key && complete && !HasAlpha(*image))
        scaled.reinterpretAsFormat(QImage::Format_RGB32);
    // StretchNearest has already cleared the keyed pixels, so no key is passed on.
    PutImage(to, scaled, scaled.rect(), std::nullopt);
    // True means the blit was accepted; clipping may still have left nothing to draw.
    return true;
}

void CDC::PutImage(const QPoint& position, const QImage& image, const QRect& sourceRect,
                   std::optional<QRgb> key) {
    // Only the part of the source that exists is copied.
    const QRect available = sourceRect & image.rect();
    if (available.isEmpty())
        return;
    // What is trimmed off the source's left or top moves the target by as much. A source rectangle
    // from x −3, 10 wide, put at 50 becomes source pixels 0 to 6 at target 53, and toSource.x() is
    // −53.
    const QPoint shift = available.topLeft() - sourceRect.topLeft();
    const QRect target(position + shift, available.size());
    const QPoint toSource = available.topLeft() - target.topLeft();
    const bool blend = HasAlpha(image);
    if (QImage* destination = WritableImage()) {
        // Limits the writes to pixels that exist in the destination and lie inside the clips.
        const QRegion area = DrawableRegion() & target;
        for (const QRect& part : area) {
            for (int y = part.top(); y <= part.bottom(); ++y) {
                QRgb* out = reinterpret_cast<QRgb*>(destination->scanLine(y)) + part.left();
                const QRgb* in =
                    reinterpret_cast<const QRgb*>(image.constScanLine(y + toSource.y())) +
                    part.left() + toSource.x();
                // With neither key nor alpha the row replaces the destination, so it can be copied
                // as one block.
                if (!key && !blend) {
                    std::memcpy(out, in, static_cast<size_t>(part.width()) * sizeof(QRgb));
                    continue;
                }
                for (int i = 0; i < part.width(); ++i) {
                    if (key && IsTransparentKey(in[i], *key))
                        continue;
                    // Left-out pixels were skipped above, so a key and blending can apply to the
                    // same picture.
                    out[i] = blend ? Over(in[i], out[i]) : in[i];
                }
            }
        }
        return;
    }
    PainterScope painter{*this};
    if (!painter)
        return;
    // The target is already in device units; a transform left on the painter would move it again.
    painter->resetTransform();
    if (!key) {
        painter->drawImage(target.topLeft(), image, available);
        return;
    }
    // Works on a copy so the source keeps its pixels. The format needs an alpha channel, or the
    // zeros written below would be drawn as black.
    QImage masked = image.copy(available).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < masked.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x) {
            if (IsTransparentKey(line[x], *key))
                line[x] = 0;
        }
    }
    painter->drawImage(target.topLeft(), masked);
}

}  // namespace Ux
