#pragma once

#include <optional>

#include "ui/gdi/DC.h"

namespace Ux {

// Selects a font into a context for one painting step, when both are given.
class CFontDC {
public:
    CFontDC(CDC* dc, const CFont* font) {
        if (dc && font) {
            m_target = dc;
            m_previous = dc->SelectObject(*font);
        }
    }
    virtual ~CFontDC() {
        if (m_target && m_previous)
            m_target->SelectObject(*m_previous);
    }
    CFontDC(const CFontDC&) = delete;
    CFontDC& operator=(const CFontDC&) = delete;

private:
    CDC* m_target = nullptr;
    std::optional<CFont> m_previous;
};

}  // namespace Ux
