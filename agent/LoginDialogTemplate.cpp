/*
 * Describes the login window as data: its frame, its controls and their places. The control
 * numbers come from CLoginDlg, whose data exchange and message map look the controls up by them,
 * so an item and its number there must change together.
 */
#include "agent/LoginDialogTemplate.h"

#include "agent/LoginDlg.h"
#include "ui/wnd/WndClass.h"

using namespace Ux;

// Built on the first call and kept for the program's life, so the returned reference stays valid
// and later calls get the same object.
const DialogTemplate& LoginDialogTemplate() {
    // The tab stop lets the keyboard reach these controls; the pictures below go without it.
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    constexpr DWORD kPicture = WS_CHILD | WS_VISIBLE | SS_BITMAP;
    // The numbers of an item are x, y, width and height in dialog units: the login button runs
    // from 56 to 56 + 220 = 276 of the 329 across. Buttons with an empty text get their look from
    // the skin that CLoginDlg::OnInitDialog loads.
    static const DialogTemplate dialogTemplate{
        .id = 129,
        .style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
        .cx = 329,
        .cy = 388,
        .className = QStringLiteral("CLoginDlg"),
        .caption = QStringLiteral("미르온"),
        .fontName = QStringLiteral("MS Shell Dlg"),
        .pointSize = 8,
        .items =
            {
                {CLoginDlg::IDC_LOGIN, QStringLiteral("Button"), kChild, 56, 159, 220, 32, {}},
                {CLoginDlg::IDC_MOBILE,
                 QStringLiteral("Edit"),
                 kChild | ES_AUTOHSCROLL,
                 56,
                 80,
                 219,
                 29,
                 {}},
                {CLoginDlg::IDC_PASSWORD,
                 QStringLiteral("Edit"),
                 kChild | ES_PASSWORD | ES_AUTOHSCROLL,
                 56,
                 116,
                 219,
                 29,
                 {}},
                {CLoginDlg::IDC_AUTOSTART, QStringLiteral("Button"), kChild | BS_AUTOCHECKBOX, 56,
                 206, 95, 10, QStringLiteral("윈도우 시작 시 자동실행")},
                {CLoginDlg::IDC_AUTOLOGIN, QStringLiteral("Button"), kChild | BS_AUTOCHECKBOX, 206,
                 206, 55, 10, QStringLiteral("자동 로그인")},
                {IDC_STATIC, QStringLiteral("Static"), kPicture, 100, 28, 129, 30,
                 QStringLiteral(":/agent/135.png")},
                {CLoginDlg::IDC_REGISTER, QStringLiteral("Button"), kChild, 56, 244, 81, 23, {}},
                {CLoginDlg::IDC_FINDID, QStringLiteral("Button"), kChild, 151, 244, 81, 23, {}},
                {IDC_STATIC, QStringLiteral("Static"), kPicture, 27, 309, 32, 30,
                 QStringLiteral(":/agent/136.png")},
            },
    };
    return dialogTemplate;
}

// Takes the name from the template itself, so the registered class and the one the window asks for
// cannot drift apart.
bool RegisterLoginDialogClass() {
    return RegisterDialogClass(LoginDialogTemplate().className);
}
