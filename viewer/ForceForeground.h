#pragma once

class QWidget;

// Restores `window` when it is minimised and makes it the active window of the desktop, the
// way a taskbar would if the window manager refuses a program's own request; answers whether it
// is the active window afterwards.
//
// First the window raises itself and asks for activation as an application does. If the window
// manager does not grant that (focus-stealing prevention), the request is sent again as a pager
// sends it (_NET_ACTIVE_WINDOW with source 2), which window managers carry out. Each request is
// given a moment to take effect. Without X11 only Qt's own activation is available.
bool ForceForeground(QWidget* window);

// The window manager's active window (_NET_ACTIVE_WINDOW on X11) is `window`.
bool IsForegroundWindow(QWidget* window);
