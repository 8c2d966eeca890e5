#pragma once

#include "ui/gdi/DC.h"

namespace Ux {

class CWnd;

// The context of a whole top-level window, frame included, in window coordinates. Widgets
// are drawn only while Qt paints them, so it draws while the window handles WM_NCPAINT and
// draws nothing elsewhere; code that wants the frame drawn again calls RedrawWindow.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* window);
    ~CWindowDC() override = default;
};

}  // namespace Ux
