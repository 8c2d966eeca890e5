#pragma once

#include <QStringList>

#include "ui/wnd/WinUser.h"

namespace Ux {

// What WM_DROPFILES points to in wParam while it is sent: the dropped files' paths and the
// point they were dropped at, in the client coordinates of the window they were dropped on.
struct DROPFILES {
    QStringList files;
    POINT pt;
};
using HDROP = const DROPFILES*;

}  // namespace Ux
