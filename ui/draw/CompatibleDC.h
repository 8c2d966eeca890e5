#pragma once

#include "ui/gdi/DC.h"

namespace Ux {

class CBitmap;

// A memory context like dc (the screen when dc is none) with bitmap selected, when given,
// for one painting step.
class CCompatibleDC : public CDC {
public:
    CCompatibleDC(CDC* dc, CBitmap* bitmap) {
        CreateCompatibleDC(dc);
        if (bitmap)
            m_previous = SelectObject(bitmap);
    }
    ~CCompatibleDC() override { SelectObject(m_previous); }

private:
    CBitmap* m_previous = nullptr;
};

}  // namespace Ux
