#pragma once

#include <QString>

#include "ui/wnd/WinUser.h"

namespace Ux {

// A window class: the name a window is created under, which hooks and skins recognise it by,
// and the class it was copied from.
struct WNDCLASS {
    QString lpszClassName;
    QString baseClassName;
    UINT style = 0;
};

// The system's dialog class, and the classes of the standard controls.
inline const QString kDialogClassName = QStringLiteral("#32770");

// The process's window classes. Names compare ignoring case, as Windows compares them; the
// name keeps the spelling it was registered with. The system classes are always there.
// False when the name is empty or already taken.
bool RegisterClass(const WNDCLASS& windowClass);
bool GetClassInfo(const QString& name, WNDCLASS* windowClass);
// A copy of the system dialog class under another name, as a program registers the classes of
// its dialogs; false when the name is empty or taken.
bool RegisterDialogClass(const QString& name);

}  // namespace Ux
