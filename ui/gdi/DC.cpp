#include "ui/gdi/DC.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <utility>

#include "ui/gdi/Bitmap.h"
#include "ui/gdi/PainterScope.h"

namespace Ux {

CDC::CDC() = default;

CDC::CDC(QPainter* painter) : m_painter(painter) {}

CDC::~CDC() = default;

// Pen, brush, clips and saved states stay as they were. The borrowed image has to go, because
// WritableImage would otherwise prefer it to the new painter.
void CDC::AttachPainter(QPainter* painter) {
    m_painter = painter;
    m_bitmap = nullptr;
    m_borrowedImage = nullptr;
}

// The argument is unused, so the result does not depend on the other context. The saved stack is
// emptied too: RestoreDC returns false until SaveDC is called again.
bool CDC::CreateCompatibleDC(const CDC*) {
    m_painter = nullptr;
    m_bitmap = nullptr;
    m_borrowedImage = nullptr;
    m_systemClip.reset();
    m_state = {};
    m_saved.clear();
    return true;
}

bool CDC::HasSurface() const {
    return WritableImage() != nullptr || (m_painter && m_painter->isActive());
}

bool CDC::IsPrinting() const {
    return m_painter && m_painter->device() && m_painter->device()->devType() == QInternal::Printer;
}

// Copies pointers and state, not pixels, so target's image must outlive its use here. A bitmap
// selected into target later is not followed, and target's saved stack is not taken over.
void CDC::ShareSurfaceOf(const CDC& target) {
    m_painter = target.m_painter;
    m_borrowedImage = target.WritableImage();
    m_bitmap = nullptr;
    m_systemClip = target.m_systemClip;
    m_state = target.m_state;
}

CPen CDC::SelectObject(const CPen& pen) {
    return std::exchange(m_state.pen, pen);
}

CBrush CDC::SelectObject(const CBrush& brush) {
    return std::exchange(m_state.brush, brush);
}

CFont CDC::SelectObject(const CFont& font) {
    return std::exchange(m_state.font, font);
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    // A refusal returns nullptr, just as a first selection does, so the result alone does not tell
    // them apart.
    if (m_painter || m_borrowedImage)
        return nullptr;
    return std::exchange(m_bitmap, bitmap);
}

COLORREF CDC::SetTextColor(COLORREF colour) {
    // The top byte is dropped: 0xFF0000FF is kept as 0x000000FF.
    return std::exchange(m_state.textColour, colour & 0x00FFFFFFu);
}

COLORREF CDC::SetBkColor(COLORREF colour) {
    return std::exchange(m_state.bkColour, colour & 0x00FFFFFFu);
}

int CDC::SetBkMode(int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return std::exchange(m_state.bkMode, mode);
}

int CDC::SetStretchBltMode(int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return std::exchange(m_state.stretchMode, mode);
}

int CDC::SaveDC() {
    m_saved.push_back(m_state);
    return int(m_saved.size());
}

bool CDC::RestoreDC(int savedDC) {
    const int depth = int(m_saved.size());
    // With three states saved, −1 gives level 3 and −3 gives level 1; 0 and −4 both end at level 0
    // and are refused.
    const int level = savedDC < 0 ? depth + 1 + savedDC : savedDC;
    if (level < 1 || level > depth)
        return false;
    m_state = std::move(m_saved[size_t(level - 1)]);
    // The restored level leaves the stack as well: restoring level 2 of 3 leaves one saved state.
    m_saved.resize(size_t(level - 1));
    return true;
}

// The clip is held in device units, so a new origin shifts later drawing but not the clip.
POINT CDC::SetWindowOrg(int x, int y) {
    return std::exchange(m_state.origin, POINT{x, y});
}

void CDC::DPtoLP(RECT* rect) const {
    rect->OffsetRect(m_state.origin.x, m_state.origin.y);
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
    // Callers map pixels with one offset, which can express a translation but not a scale or a
    // rotation.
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

// The result lies inside the surface. FillDevice, PlotDevice and PutImage index scan lines relying
// on that, without range checks of their own.
QRegion CDC::DrawableRegion() const {
    QRegion region(SurfaceBounds());
    if (m_systemClip)
        region &= *m_systemClip;
    if (m_state.clip)
        region &= *m_state.clip;
    return region;
}

// Right and bottom are exclusive: with the origin at 0, left 2 and right 5 give width 3, pixels 2
// to 4.
QRect CDC::ToDevice(int left, int top, int right, int bottom) const {
    return QRect(left - m_state.origin.x, top - m_state.origin.y, right - left, bottom - top);
}

int CDC::RegionKind(const QRegion& region) const {
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CDC::SelectClipRgn(const QRegion* region) {
    if (region)
        m_state.clip = *region;
    else
        m_state.clip.reset();
    return RegionKind(DrawableRegion());
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    const QRegion area(ToDevice(left, top, right, bottom).normalized());
    // An empty area is stored as an empty clip, which leaves nothing drawable; an unset clip does
    // not narrow the surface.
    m_state.clip = m_state.clip ? *m_state.clip & area : area;
    return RegionKind(DrawableRegion());
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
    const QRect area = ToDevice(left, top, right, bottom).normalized();
    // With no clip set there is no region to subtract from, so the surface bounds serve as the
    // start.
    QRegion base = m_state.clip ? *m_state.clip : QRegion(SurfaceBounds());
    m_state.clip = base.subtracted(QRegion(area));
    return RegionKind(DrawableRegion());
}

int CDC::GetClipBox(RECT* rect) const {
    const QRegion region = DrawableRegion();
    *rect = {};
    // For an empty region the rectangle stays all zero, without the shift by the origin.
    if (!region.isEmpty()) {
        *rect = RECT::FromQRect(region.boundingRect());
        DPtoLP(rect);
    }
    return RegionKind(region);
}

}  // namespace Ux
