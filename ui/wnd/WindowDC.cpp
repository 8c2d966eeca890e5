/*
 * Joins a window context to the surface its frame is being painted on, if there is one.
 */
#include "ui/wnd/WindowDC.h"

#include "ui/wnd/NonClientArea.h"
#include "ui/wnd/Wnd.h"

namespace Ux {

CWindowDC::CWindowDC(CWnd* window) {
    const NonClientArea* frame = window ? window->GetNonClientArea() : nullptr;
    if (CDC* painting = frame ? frame->PaintingContext() : nullptr)
        ShareSurfaceOf(*painting);
}

}  // namespace Ux
