#include "ui/draw/MemDC.h"

#include <QImage>

namespace Ux {

CMemDC::CMemDC(CDC* target, const RECT& area, bool copyBackground) : m_target(target) {
    if (!m_target)
        return;
    m_offScreen = !m_target->IsPrinting();
    m_area = area;
    if (m_area.IsRectEmpty())
        m_target->GetClipBox(&m_area);

    if (m_offScreen) {
        CreateCompatibleDC(m_target);
        QPoint offset;
        const bool readable = m_target->ReadableImage(&offset) != nullptr;
        if (copyBackground && !readable) {
            // Untouched pixels stay see-through and let the target show in the final copy.
            QImage surface(std::max(0, m_area.Width()), std::max(0, m_area.Height()),
                           QImage::Format_ARGB32_Premultiplied);
            surface.fill(0);
            m_bitmap.Attach(std::move(surface));
        } else {
            m_bitmap.CreateBitmap(m_area.Width(), m_area.Height());
        }
        m_previous = SelectObject(&m_bitmap);
        SetWindowOrg(m_area.left, m_area.top);
    } else {
        ShareSurfaceOf(*m_target);
    }

    if (copyBackground) {
        SetBkMode(TRANSPARENT);
        if (m_offScreen)
            BitBlt(m_area.left, m_area.top, m_area.Width(), m_area.Height(), m_target, m_area.left,
                   m_area.top, SRCCOPY);
    } else {
        FillSolidRect(m_area, m_target->GetBkColor());
    }
}

CMemDC::~CMemDC() {
    if (!m_target || !m_offScreen)
        return;
    m_target->BitBlt(m_area.left, m_area.top, m_area.Width(), m_area.Height(), this, m_area.left,
                     m_area.top, SRCCOPY);
    SelectObject(m_previous);
}

}  // namespace Ux
