#pragma once

#include "ui/gdi/Brush.h"
#include "ui/wnd/WinUser.h"

namespace Ux {

// The system's metrics as the toolkit asks for them: the primary screen's size, the icon
// size and the sizing frame's width of a standard Windows desktop at 100 %, which the
// skinned frame measures its grips against.
int GetSystemMetrics(int index);

// The system colours, from the application's palette: COLOR_WINDOW is the base colour of
// entry fields, COLOR_3DFACE that of dialogs and buttons.
COLORREF GetSysColor(int index);
// A solid brush of a system colour, as GetSysColorBrush hands one out.
const CBrush* GetSysColorBrush(int index);

}  // namespace Ux
