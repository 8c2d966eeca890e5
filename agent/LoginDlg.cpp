/*
 * Signs the member in with the stored number and password and reports the outcome to the main
 * dialog, which owns the session state and decides which window shows. Creating the window already
 * triggers this: OnInitDialog sends either a network-lost message, the window's own sign-in
 * command or the main dialog's command that opens this window. Later sign-ins come through the
 * same IDC_LOGIN command, so a click and an automatic sign-in take one path through OnSignIn.
 */
#include "agent/LoginDlg.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QScopedValueRollback>

#include "agent/MainDlg.h"
#include "agent/SessionManager.h"
#include "agent/WebService.h"
#include "support/Helpers.h"
#include "support/Settings.h"

using namespace Ux;

namespace {

CSettings& Settings() {
    return CSingleton<CSettings>::Instance();
}

}  // namespace

const DialogTemplate& LoginDialogTemplate() {
    static const DialogTemplate dialogTemplate{
        .id = 129,
        .style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
        .cx = 329,
        .cy = 388,
        .className = QStringLiteral("CLoginDlg"),
        .caption = QStringLiteral("미르온"),
        .fontName = QStringLiteral("MS Shell Dlg"),
        .pointSize = 8,
        .items = {},
    };
    return dialogTemplate;
}

// Only stores the reference: the main dialog is still under construction at this point and must
// not be called yet.
CLoginDlg::CLoginDlg(CMainDlg& mainDlg) : CDialogEx(LoginDialogTemplate()), m_mainDlg(mainDlg) {}

CLoginDlg::~CLoginDlg() {
    DestroyWindow();
}

const WndMessageMap* CLoginDlg::GetMessageMap() const {
    static const WndMessageMap map(CDialogEx::GetMessageMap(),
                                   {
                                       OnCommand(IDC_LOGIN, &CLoginDlg::OnSignIn),
                                   });
    return &map;
}

bool CLoginDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    TakeStartupDecision();
    return true;
}

void CLoginDlg::TakeStartupDecision() {
    if (IsOffline()) {
        m_mainDlg.SendMessage(CMainDlg::WM_NETWORK_LOST);
    } else if (Settings().AutoLogin) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOGIN, BN_CLICKED), 0);
    } else {
        m_mainDlg.SendMessage(WM_COMMAND, MAKEWPARAM(CMainDlg::ID_TRAY_SIGN_IN, BN_CLICKED), 0);
        SetTimer(kFocusTimer, 500);
    }
}

void CLoginDlg::OnTimer(UINT_PTR id) {
    if (id == kFocusTimer) {
        // Stopped at its first tick, so the focus moves once, about half a second after the window
        // was asked for.
        KillTimer(kFocusTimer);
        if (QWidget* mobile = GetDlgItem(1001))
            mobile->setFocus();
    }
    CDialogEx::OnTimer(id);
}

void CLoginDlg::OnSignIn() {
    // The request and the message boxes keep the window's events running: a second sign-in
    // meanwhile (a click, the network coming back) would run inside the first.
    if (m_signingIn)
        return;
    // Resets the flag on each way out, the early return below included.
    const QScopedValueRollback busy(m_signingIn, true);
    CSettings& settings = Settings();
    if (IsOffline()) {
        MessageBox(QStringLiteral("인터넷이 연결되지 않았습니다."));
    } else if (settings.Mobile.isEmpty()) {
        MessageBox(QStringLiteral("휴대폰 번호를 입력하세요."));
    } else if (settings.GetPassword().isEmpty()) {
        MessageBox(QStringLiteral("비밀번호를 입력하세요."));
    } else {
        const bool accepted = CSingleton<CWebService>::Instance().RequestDesktopToken(
            settings.Mobile, settings.GetPassword(), CSingleton<CSessionManager>::Instance());
        if (accepted) {
            m_mainDlg.SendMessage(CMainDlg::WM_SIGNIN_SUCCEEDED);
        } else {
            MessageBox(QStringLiteral("휴대폰 번호나 비밀번호가 맞지않습니다. 다시 시도 해주세요"));
            m_mainDlg.SendMessage(CMainDlg::WM_SIGNIN_FAILED);
        }
        // The main dialog has handled both outcomes by now and shows this window again after a
        // refusal. Only the three cases caught before the request go on to the command below,
        // which opens the window.
        return;
    }
    m_mainDlg.SendMessage(WM_COMMAND, MAKEWPARAM(CMainDlg::ID_TRAY_SIGN_IN, BN_CLICKED), 0);
}

void CLoginDlg::MessageBox(const QString& text) {
    // During an automatic sign-in this window is still hidden, so the box then stands alone
    // instead of belonging to it.
    QMessageBox box(QMessageBox::NoIcon, QFileInfo(GetModulePath()).completeBaseName(), text,
                    QMessageBox::Ok, isVisible() ? this : nullptr);
    box.exec();
}
