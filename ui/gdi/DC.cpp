#include "ui/gdi/DC.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <cstring>
#include <utility>
#include <vector>

#include "ui/gdi/Bitmap.h"

namespace Ux {

namespace {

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
    auto channel = [rest](uint s, uint d) { return s + (d * rest + 127) / 255; };
    return qRgba(
        channel(qRed(source), qRed(destination)), channel(qGreen(source), qGreen(destination)),
        channel(qBlue(source), qBlue(destination)), channel(qAlpha(source), qAlpha(destination)));
}

bool HasAlpha(const QImage& image) {
    return image.format() == QImage::Format_ARGB32_Premultiplied;
}

// For each destination offset 0 … count − 1, the source index sourceStart + ⌊i × sourceCount ÷
// count⌋, or −1 where that falls outside 0 … limit − 1.
std::vector<int> NearestIndices(int count, int sourceStart, int sourceCount, int limit) {
    std::vector<int> indices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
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
            if (key && IsTransparentKey(pixel, *key))
                pixel = 0;
            out[column] = pixel;
        }
    }
    return scaled;
}

}  // namespace

// A QPainter set up for one drawing call: on the memory context's bitmap, or the borrowed
// painter with its state saved; clipped to what the context may draw; in logical units.
class CPainterScope {
public:
    explicit CPainterScope(const CDC& dc) {
        if (QImage* image = dc.WritableImage()) {
            m_own.emplace(image);
            m_painter = &*m_own;
        } else if (dc.m_painter && dc.m_painter->isActive()) {
            m_painter = dc.m_painter;
            m_painter->save();
        }
        if (!m_painter)
            return;
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QRegion drawable = dc.DrawableRegion();
        if (m_own) {
            if (drawable != QRegion(dc.SurfaceBounds()))
                m_painter->setClipRegion(drawable);
        } else {
            m_painter->setClipRegion(drawable, Qt::IntersectClip);
        }
        m_painter->translate(-dc.m_origin.x, -dc.m_origin.y);
        m_painter->setFont(dc.m_font.Font());
    }
    ~CPainterScope() {
        if (m_painter && !m_own)
            m_painter->restore();
    }
    CPainterScope(const CPainterScope&) = delete;
    CPainterScope& operator=(const CPainterScope&) = delete;

    explicit operator bool() const { return m_painter != nullptr; }
    QPainter* operator->() const { return m_painter; }
    QPainter& operator*() const { return *m_painter; }

private:
    std::optional<QPainter> m_own;
    QPainter* m_painter = nullptr;
};

CDC::CDC() = default;

CDC::CDC(QPainter* painter) : m_painter(painter) {}

CDC::~CDC() = default;

void CDC::AttachPainter(QPainter* painter) {
    m_painter = painter;
    m_bitmap = nullptr;
    m_borrowedImage = nullptr;
}

bool CDC::CreateCompatibleDC(const CDC*) {
    m_painter = nullptr;
    m_bitmap = nullptr;
    m_borrowedImage = nullptr;
    m_pen = CPen();
    m_brush = CBrush();
    m_font = CFont();
    m_textColour = RGB(0, 0, 0);
    m_bkColour = RGB(255, 255, 255);
    m_bkMode = OPAQUE;
    m_stretchMode = BLACKONWHITE;
    m_origin = {};
    m_position = {};
    m_clip.reset();
    m_systemClip.reset();
    return true;
}

bool CDC::HasSurface() const {
    return WritableImage() != nullptr || (m_painter && m_painter->isActive());
}

bool CDC::IsPrinting() const {
    return m_painter && m_painter->device() && m_painter->device()->devType() == QInternal::Printer;
}

void CDC::ShareSurfaceOf(const CDC& target) {
    m_painter = target.m_painter;
    m_borrowedImage = target.WritableImage();
    m_bitmap = nullptr;
    m_pen = target.m_pen;
    m_brush = target.m_brush;
    m_font = target.m_font;
    m_textColour = target.m_textColour;
    m_bkColour = target.m_bkColour;
    m_bkMode = target.m_bkMode;
    m_stretchMode = target.m_stretchMode;
    m_origin = target.m_origin;
    m_position = target.m_position;
    m_clip = target.m_clip;
    m_systemClip = target.m_systemClip;
}

CPen CDC::SelectObject(const CPen& pen) {
    return std::exchange(m_pen, pen);
}

CBrush CDC::SelectObject(const CBrush& brush) {
    return std::exchange(m_brush, brush);
}

CFont CDC::SelectObject(const CFont& font) {
    return std::exchange(m_font, font);
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (m_painter || m_borrowedImage)
        return nullptr;
    return std::exchange(m_bitmap, bitmap);
}

COLORREF CDC::SetTextColor(COLORREF colour) {
    return std::exchange(m_textColour, colour & 0x00FFFFFFu);
}

COLORREF CDC::SetBkColor(COLORREF colour) {
    return std::exchange(m_bkColour, colour & 0x00FFFFFFu);
}

int CDC::SetBkMode(int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return std::exchange(m_bkMode, mode);
}

int CDC::SetStretchBltMode(int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return std::exchange(m_stretchMode, mode);
}

POINT CDC::SetWindowOrg(int x, int y) {
    return std::exchange(m_origin, POINT{x, y});
}

void CDC::LPtoDP(RECT* rect) const {
    rect->OffsetRect(-m_origin.x, -m_origin.y);
}

void CDC::DPtoLP(RECT* rect) const {
    rect->OffsetRect(m_origin.x, m_origin.y);
}

QImage* CDC::WritableImage() const {
    if (m_borrowedImage)
        return m_borrowedImage;
    if (!m_painter && m_bitmap)
        return m_bitmap->GetSafeHandle();
    return nullptr;
}

const QImage* CDC::ReadableImage(QPoint* offset) const {
    *offset = {};
    if (const QImage* image = WritableImage())
        return image;
    if (!m_painter || !m_painter->isActive() || !m_painter->device() ||
        m_painter->device()->devType() != QInternal::Image)
        return nullptr;
    const QTransform& transform = m_painter->worldTransform();
    if (transform.type() > QTransform::TxTranslate)
        return nullptr;
    *offset = QPoint(qRound(transform.dx()), qRound(transform.dy()));
    return static_cast<const QImage*>(m_painter->device());
}

QRect CDC::SurfaceBounds() const {
    if (const QImage* image = WritableImage())
        return image->rect();
    if (m_painter && m_painter->device())
        return QRect(0, 0, m_painter->device()->width(), m_painter->device()->height());
    return {};
}

QRegion CDC::DrawableRegion() const {
    QRegion region(SurfaceBounds());
    if (m_systemClip)
        region &= *m_systemClip;
    if (m_clip)
        region &= *m_clip;
    return region;
}

QRect CDC::ToDevice(int left, int top, int right, int bottom) const {
    return QRect(left - m_origin.x, top - m_origin.y, right - left, bottom - top);
}

int CDC::RegionKind(const QRegion& region) const {
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CDC::SelectClipRgn(const QRegion* region) {
    if (region)
        m_clip = *region;
    else
        m_clip.reset();
    return RegionKind(DrawableRegion());
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    const QRegion area(ToDevice(left, top, right, bottom).normalized());
    m_clip = m_clip ? *m_clip & area : area;
    return RegionKind(DrawableRegion());
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
    const QRect area = ToDevice(left, top, right, bottom).normalized();
    QRegion base = m_clip ? *m_clip : QRegion(SurfaceBounds());
    m_clip = base.subtracted(QRegion(area));
    return RegionKind(DrawableRegion());
}

int CDC::GetClipBox(RECT* rect) const {
    const QRegion region = DrawableRegion();
    *rect = {};
    if (!region.isEmpty()) {
        *rect = RECT::FromQRect(region.boundingRect());
        DPtoLP(rect);
    }
    return RegionKind(region);
}

void CDC::FillDevice(const QRect& rect, QRgb pixel) {
    if (rect.isEmpty())
        return;
    if (QImage* image = WritableImage()) {
        const QRegion area = DrawableRegion() & rect;
        for (const QRect& part : area) {
            for (int y = part.top(); y <= part.bottom(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(image->scanLine(y));
                std::fill(line + part.left(), line + part.left() + part.width(), pixel);
            }
        }
        return;
    }
    if (CPainterScope painter{*this}) {
        painter->resetTransform();
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->fillRect(rect, QColor::fromRgba(pixel));
    }
}

void CDC::PlotDevice(const QPoint* points, int count, QRgb pixel) {
    if (count <= 0)
        return;
    if (QImage* image = WritableImage()) {
        const QRegion area = DrawableRegion();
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
    if (CPainterScope painter{*this}) {
        painter->resetTransform();
        painter->setPen(QPen(QColor::fromRgba(pixel), 0));
        painter->drawPoints(points, count);
    }
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour) {
    FillDevice(QRect(ToDevice(x, y), QSize(width, height)), ToQRgb(colour));
}

void CDC::FillRect(const RECT& rect, const CBrush& brush) {
    if (!brush.IsHollow())
        FillDevice(ToDevice(rect.left, rect.top, rect.right, rect.bottom), ToQRgb(brush.Colour()));
}

bool CDC::Rectangle(int left, int top, int right, int bottom) {
    if (!HasSurface())
        return false;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (m_pen.IsNull()) {
        if (!m_brush.IsHollow())
            FillDevice(ToDevice(left, top, right - 1, bottom - 1), ToQRgb(m_brush.Colour()));
        return true;
    }
    // The pen is kept inside the bounds; the brush fills what the pen leaves.
    const int width = std::min({m_pen.Width(), (right - left + 1) / 2, (bottom - top + 1) / 2});
    const QRgb ink = ToQRgb(m_pen.Colour());
    if (width > 0) {
        FillDevice(ToDevice(left, top, right, top + width), ink);
        FillDevice(ToDevice(left, bottom - width, right, bottom), ink);
        FillDevice(ToDevice(left, top + width, left + width, bottom - width), ink);
        FillDevice(ToDevice(right - width, top + width, right, bottom - width), ink);
    }
    if (!m_brush.IsHollow())
        FillDevice(ToDevice(left + width, top + width, right - width, bottom - width),
                   ToQRgb(m_brush.Colour()));
    return true;
}

void CDC::SelectPenAndBrush(QPainter& painter) const {
    painter.setPen(m_pen.IsNull()
                       ? QPen(Qt::NoPen)
                       : QPen(ToQColor(m_pen.Colour()), m_pen.Width() > 1 ? m_pen.Width() : 0));
    painter.setBrush(m_brush.IsHollow() ? QBrush(Qt::NoBrush) : QBrush(ToQColor(m_brush.Colour())));
}

bool CDC::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    CPainterScope painter{*this};
    if (!painter)
        return false;
    const QRect bounds = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
    const qreal rx = std::min(ellipseWidth, bounds.width()) / 2.0;
    const qreal ry = std::min(ellipseHeight, bounds.height()) / 2.0;
    // The outline of an aliased path from a to b covers the pixels a … b.
    const QRectF path(bounds.left(), bounds.top(), bounds.width() - 1, bounds.height() - 1);
    SelectPenAndBrush(*painter);
    painter->drawRoundedRect(path, rx, ry);
    return true;
}

bool CDC::Ellipse(int left, int top, int right, int bottom) {
    CPainterScope painter{*this};
    if (!painter)
        return false;
    const QRect bounds = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
    const QRectF path(bounds.left(), bounds.top(), bounds.width() - 1, bounds.height() - 1);
    SelectPenAndBrush(*painter);
    painter->drawEllipse(path);
    return true;
}

POINT CDC::MoveTo(int x, int y) {
    return std::exchange(m_position, POINT{x, y});
}

bool CDC::LineTo(int x, int y) {
    const POINT from = std::exchange(m_position, POINT{x, y});
    if (!HasSurface())
        return false;
    if (m_pen.IsNull())
        return true;
    const QPoint start = ToDevice(from.x, from.y);
    const QPoint end = ToDevice(x, y);
    if (m_pen.Width() > 1) {
        CPainterScope painter{*this};
        painter->resetTransform();
        painter->setPen(QPen(ToQColor(m_pen.Colour()), m_pen.Width(), Qt::SolidLine, Qt::FlatCap));
        painter->drawLine(start, end);
        return true;
    }
    // Bresenham from start, stopping before end.
    const int dx = std::abs(end.x() - start.x());
    const int dy = std::abs(end.y() - start.y());
    const int stepX = start.x() < end.x() ? 1 : -1;
    const int stepY = start.y() < end.y() ? 1 : -1;
    const int count = std::max(dx, dy);
    std::vector<QPoint> points;
    points.reserve(static_cast<size_t>(count));
    int error = dx - dy;
    QPoint point = start;
    for (int i = 0; i < count; ++i) {
        points.push_back(point);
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
    PlotDevice(points.data(), static_cast<int>(points.size()), ToQRgb(m_pen.Colour()));
    return true;
}

bool CDC::SetPixel(int x, int y, COLORREF colour) {
    if (!HasSurface())
        return false;
    const QPoint point = ToDevice(x, y);
    PlotDevice(&point, 1, ToQRgb(colour));
    return true;
}

namespace {

int ToQtTextFlags(unsigned format) {
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    if (!(format & DT_NOPREFIX))
        flags |= (format & DT_HIDEPREFIX) ? Qt::TextHideMnemonic : Qt::TextShowMnemonic;
    return flags;
}

// Elides each line that is wider than width.
QString ElideLines(const QString& text, const QFontMetrics& metrics, int width, int flags) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, width, flags);
    return lines.join(QLatin1Char('\n'));
}

// "&&" is "&"; "&" before another character only marks it.
QString WithoutPrefixes(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

}  // namespace

int CDC::DrawText(const QString& text, RECT* rect, unsigned format) {
    if (!rect || text.isEmpty())
        return 0;
    const QPaintDevice* device = WritableImage();
    if (!device && m_painter)
        device = m_painter->device();
    const QFontMetrics metrics =
        device ? QFontMetrics(m_font.Font(), device) : QFontMetrics(m_font.Font());
    int flags = ToQtTextFlags(format);
    const QRect area = rect->ToQRect();
    QString shown = text;
    if (format & DT_END_ELLIPSIS) {
        const int mnemonic = flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic);
        shown = ElideLines(text, metrics, std::max(0, area.width()), mnemonic);
    }
    if (format & DT_CALCRECT && format & DT_SINGLELINE) {
        // GDI measures a single line by its advance, not by its ink.
        const QString plain = (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic))
                                  ? WithoutPrefixes(shown)
                                  : shown;
        rect->right = rect->left + metrics.horizontalAdvance(plain);
        rect->bottom = rect->top + metrics.height();
        return metrics.height();
    }
    if (format & DT_CALCRECT) {
        const QRect limit(area.left(), area.top(),
                          (flags & Qt::TextWordWrap) ? std::max(1, area.width()) : 1 << 20,
                          1 << 20);
        const QRect measured = metrics.boundingRect(
            limit,
            flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom),
            shown);
        rect->right = rect->left + measured.width();
        rect->bottom = rect->top + measured.height();
        return measured.height();
    }
    const QRect placed = metrics.boundingRect(area, flags, shown);
    if (CPainterScope painter{*this}) {
        if (m_bkMode == OPAQUE) {
            const QRect background = (format & DT_NOCLIP) ? placed : placed & area;
            painter->fillRect(background, ToQColor(m_bkColour));
        }
        painter->setPen(ToQColor(m_textColour));
        painter->drawText(area, flags, shown);
    }
    if (format & DT_SINGLELINE && format & (DT_VCENTER | DT_BOTTOM))
        return placed.top() + placed.height() - area.top();
    return placed.height();
}

SIZE CDC::GetTextExtent(const QString& text) const {
    const QPaintDevice* device = WritableImage();
    if (!device && m_painter)
        device = m_painter->device();
    const QFontMetrics metrics =
        device ? QFontMetrics(m_font.Font(), device) : QFontMetrics(m_font.Font());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

bool CDC::TextOut(int x, int y, const QString& text) {
    return ExtTextOut(x, y, 0, nullptr, text);
}

bool CDC::ExtTextOut(int x, int y, unsigned options, const RECT* rect, const QString& text) {
    CPainterScope painter{*this};
    if (!painter)
        return false;
    if (rect && (options & ETO_OPAQUE))
        painter->fillRect(rect->ToQRect(), ToQColor(m_bkColour));
    if (rect && (options & ETO_CLIPPED))
        painter->setClipRect(rect->ToQRect(), Qt::IntersectClip);
    if (text.isEmpty())
        return true;
    const QFontMetrics metrics = painter->fontMetrics();
    const QRect cell(0, 0, metrics.horizontalAdvance(text), metrics.height());
    painter->translate(x, y);
    // Escapement turns the text counter-clockwise about its top-left corner.
    if (m_font.Escapement() != 0)
        painter->rotate(-m_font.Escapement() / 10.0);
    if (m_bkMode == OPAQUE)
        painter->fillRect(cell, ToQColor(m_bkColour));
    painter->setPen(ToQColor(m_textColour));
    painter->drawText(QPoint(0, metrics.ascent()), text);
    return true;
}

bool CDC::BitBlt(int x, int y, int width, int height, const CDC* source, int sourceX, int sourceY,
                 std::uint32_t rop) {
    return StretchBlt(x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

bool CDC::StretchBlt(int x, int y, int width, int height, const CDC* source, int sourceX,
                     int sourceY, int sourceWidth, int sourceHeight, std::uint32_t rop) {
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
    if (!image || !HasSurface() || width <= 0 || height <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0)
        return false;
    const QPoint from = source->ToDevice(sourceX, sourceY) + offset;
    const QPoint to = ToDevice(x, y);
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
    PutImage(to, scaled, scaled.rect(), std::nullopt);
    return true;
}

void CDC::PutImage(const QPoint& position, const QImage& image, const QRect& sourceRect,
                   std::optional<QRgb> key) {
    // Only the part of the source that exists is copied.
    const QRect available = sourceRect & image.rect();
    if (available.isEmpty())
        return;
    const QPoint shift = available.topLeft() - sourceRect.topLeft();
    const QRect target(position + shift, available.size());
    const QPoint toSource = available.topLeft() - target.topLeft();
    const bool blend = HasAlpha(image);
    if (QImage* destination = WritableImage()) {
        const QRegion area = DrawableRegion() & target;
        for (const QRect& part : area) {
            for (int y = part.top(); y <= part.bottom(); ++y) {
                QRgb* out = reinterpret_cast<QRgb*>(destination->scanLine(y)) + part.left();
                const QRgb* in =
                    reinterpret_cast<const QRgb*>(image.constScanLine(y + toSource.y())) +
                    part.left() + toSource.x();
                if (!key && !blend) {
                    std::memcpy(out, in, static_cast<size_t>(part.width()) * sizeof(QRgb));
                    continue;
                }
                for (int i = 0; i < part.width(); ++i) {
                    if (key && IsTransparentKey(in[i], *key))
                        continue;
                    out[i] = blend ? Over(in[i], out[i]) : in[i];
                }
            }
        }
        return;
    }
    CPainterScope painter{*this};
    if (!painter)
        return;
    painter->resetTransform();
    if (!key) {
        painter->drawImage(target.topLeft(), image, available);
        return;
    }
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
