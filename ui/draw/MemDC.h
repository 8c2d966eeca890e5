#pragma once

#include "ui/gdi/Bitmap.h"
#include "ui/gdi/DC.h"

namespace Ux {

// An off-screen surface over an area of target, drawn into with target's coordinates and
// copied onto target in one blit when it ends, so that a window repaints without flicker.
// An empty area means target's clip box. With copyBackground the surface starts as target's
// current pixels (see-through where target cannot be read back, as a widget cannot) and
// draws text without background; otherwise it starts filled with target's background colour.
// A printing target is drawn into directly.
class CMemDC : public CDC {
public:
    CMemDC(CDC* target, const RECT& area, bool copyBackground);
    ~CMemDC() override;

    const RECT& Area() const { return m_area; }
    bool IsOffScreen() const { return m_offScreen; }

private:
    CBitmap m_bitmap;
    CBitmap* m_previous = nullptr;
    CDC* m_target;
    RECT m_area;
    bool m_offScreen = false;
};

}  // namespace Ux
