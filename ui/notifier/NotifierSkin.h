#pragma once

#include "ui/draw/BitmapEx.h"
#include "ui/gdi/WinTypes.h"

namespace Ux {

// One look of the popup notifier, as TaskbarNotifier.xml defines it: the piece of the skin
// picture it draws, whether its message is a link, and where its close button, message and
// title lie in the popup.
struct NotifierSkin {
    bool m_bEnableLink = false;
    CBitmapEx m_bitmap;
    RECT m_rcCloseBtn;
    RECT m_rcText;
    RECT m_rcTitle;
};

}  // namespace Ux
