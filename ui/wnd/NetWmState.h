#pragma once

#include <QByteArrayList>

class QWidget;

namespace Ux {

// Adds EWMH states (_NET_WM_STATE_SKIP_TASKBAR, ...) to a top-level window before it is
// mapped, beside those it has; the window manager reads them when the window appears. Qt
// offers no way to ask for these. False without an X connection.
bool addNetWmStates(QWidget* window, const QByteArrayList& states);

}  // namespace Ux
