#pragma once

#include <QString>
#include <vector>

#include "ui/wnd/WinUser.h"

namespace Ux {

// One control of a dialog template; place and size in dialog units.
struct DialogItem {
    int id = 0;
    // "Button", "Edit", "Static", "msctls_progress32" or a registered class.
    QString className;
    // The control's styles; WS_VISIBLE shows it, WS_TABSTOP puts it in the tab order.
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    // A picture's (SS_BITMAP) names its image: a file or a resource path (":/agent/135.png").
    QString text;
};

// A dialog as its resource describes it: place and size in dialog units of its font, window
// class, caption, styles and controls in tab order. Programs declare their templates in code.
struct DialogTemplate {
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    // Empty for the system dialog class.
    QString className;
    QString caption;
    // With DS_SETFONT: the face (resolved through fontconfig), size in points, weight.
    QString fontName;
    int pointSize = 0;
    int weight = 400;
    bool italic = false;
    std::vector<DialogItem> items;
};

}  // namespace Ux
