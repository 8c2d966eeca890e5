#include "ui/gdi/PainterScope.h"

#include "ui/gdi/DC.h"

namespace Ux {

PainterScope::PainterScope(const CDC& dc) {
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
    m_painter->translate(-dc.m_state.origin.x, -dc.m_state.origin.y);
    m_painter->setFont(dc.m_state.font.Font());
}

PainterScope::~PainterScope() {
    if (m_painter && !m_own)
        m_painter->restore();
}

}  // namespace Ux
