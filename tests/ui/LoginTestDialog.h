#pragma once

#include "ui/dialog/DialogEx.h"
#include "ui/wnd/WndClass.h"

// A dialog of class "CLoginDlg" laid out as the agent's login window (template 129: 329 × 388
// units of "MS Shell Dlg" 8 pt), with the system's controls in the places of the skinned ones.
inline const Ux::DialogTemplate& LoginTestTemplate() {
    using namespace Ux;
    static const DialogTemplate dialogTemplate{
        .id = 129,
        .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
        .cx = 329,
        .cy = 388,
        .className = QStringLiteral("CLoginDlg"),
        .caption = QStringLiteral("미르온"),
        .fontName = QStringLiteral("MS Shell Dlg"),
        .pointSize = 8,
        .items = {
            {1001,
             QStringLiteral("Edit"),
             WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
             56,
             80,
             219,
             29,
             {}},
            {1002,
             QStringLiteral("Edit"),
             WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD,
             56,
             116,
             219,
             29,
             {}},
            {1000,
             QStringLiteral("Button"),
             WS_CHILD | WS_VISIBLE | WS_TABSTOP,
             56,
             159,
             220,
             32,
             {}},
            {1003, QStringLiteral("Button"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
             56, 206, 95, 10, QStringLiteral("윈도우 시작 시 자동실행")},
            {1004, QStringLiteral("Button"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
             206, 206, 55, 10, QStringLiteral("자동 로그인")},
            {1005,
             QStringLiteral("Button"),
             WS_CHILD | WS_VISIBLE | WS_TABSTOP,
             56,
             244,
             81,
             23,
             {}},
            {1006,
             QStringLiteral("Button"),
             WS_CHILD | WS_VISIBLE | WS_TABSTOP,
             151,
             244,
             81,
             23,
             {}},
        }};
    return dialogTemplate;
}

// The window class the agent registers before it creates the login window.
inline void RegisterLoginClass() {
    Ux::WNDCLASS windowClass;
    Ux::GetClassInfo(Ux::kDialogClassName, &windowClass);
    windowClass.lpszClassName = QStringLiteral("CLoginDlg");
    Ux::RegisterClass(windowClass);
}
