#pragma once

#include "ui/gdi/DC.h"

namespace Ux {

// Selects a solid brush into a context for one painting step.
class CBrushDC {
public:
    CBrushDC(CDC* dc, COLORREF colour) : m_target(dc) {
        if (m_target)
            m_previous = m_target->SelectObject(CBrush(colour));
    }
    ~CBrushDC() {
        if (m_target)
            m_target->SelectObject(m_previous);
    }
    CBrushDC(const CBrushDC&) = delete;
    CBrushDC& operator=(const CBrushDC&) = delete;

private:
    CDC* m_target;
    CBrush m_previous;
};

}  // namespace Ux
