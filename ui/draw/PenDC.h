#pragma once

#include "ui/gdi/DC.h"

namespace Ux {

// Selects a solid pen into a context for one painting step.
class CPenDC {
public:
    CPenDC(CDC* dc, int width, COLORREF colour) : m_target(dc) {
        if (m_target)
            m_previous = m_target->SelectObject(CPen(PS_SOLID, width, colour));
    }
    ~CPenDC() {
        if (m_target)
            m_target->SelectObject(m_previous);
    }
    CPenDC(const CPenDC&) = delete;
    CPenDC& operator=(const CPenDC&) = delete;

private:
    CDC* m_target;
    CPen m_previous;
};

}  // namespace Ux
