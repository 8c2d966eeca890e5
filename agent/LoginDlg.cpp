/*
 * Runs the login window and the sign-in behind it. The controls write each change straight into
 * the shared settings, and a sign-in reads the number and password from there, not from the boxes.
 * Requests by the member and by the agent meet in RequestSignIn, which runs them one at a time;
 * RunSignIn does the work and reports the outcome to the main dialog by synchronous messages.
 * Initialisation ends by choosing between going offline, signing in and offering the window.
 */
#include "agent/LoginDlg.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopedValueRollback>

#include "agent/LoginDialogTemplate.h"
#include "agent/MainDlg.h"
#include "agent/RunAtStartup.h"
#include "agent/SessionManager.h"
#include "agent/WebService.h"
#include "platform/shell/Shell.h"
#include "support/Helpers.h"
#include "support/ServiceUrls.h"
#include "support/Settings.h"

using namespace Ux;

namespace {

CSettings& Settings() {
    return CSingleton<CSettings>::Instance();
}

QString SkinFile() {
    return GetFolderOf(GetModulePath()) + QStringLiteral("/Skin/") + Settings().GetSkinName() +
           QStringLiteral("/Default.xml");
}

// The colours are plain fields, so the box has to be told to repaint.
void ApplyEditColours(CSkinEdit& box) {
    box.m_borderColour = CLoginDlg::kEditBorderColour;
    box.m_hoverBorderColour = CLoginDlg::kEditHoverBorderColour;
    box.update();
}

}  // namespace

CLoginDlg::CLoginDlg(CMainDlg& mainDlg) : CDialogEx(LoginDialogTemplate()), m_mainDlg(mainDlg) {}

// The window goes while the control members still exist; the base destructor runs only after they
// are gone.
CLoginDlg::~CLoginDlg() {
    DestroyWindow();
}

void CLoginDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOGIN, m_btnLogin);
    DDX_Control(pDX, IDC_MOBILE, m_edtMobile);
    DDX_Control(pDX, IDC_PASSWORD, m_edtPassword);
    DDX_Control(pDX, IDC_AUTOSTART, m_btnAutoStart);
    DDX_Control(pDX, IDC_AUTOLOGIN, m_btnAutoLogin);
    DDX_Control(pDX, IDC_REGISTER, m_btnRegister);
    DDX_Control(pDX, IDC_FINDID, m_btnFindId);
}

// One map serves every instance; messages not listed here go on to the CDialogEx map it is chained
// to.
const WndMessageMap* CLoginDlg::GetMessageMap() const {
    static const WndMessageMap map(
        CDialogEx::GetMessageMap(),
        {
            OnCommand(IDC_LOGIN, &CLoginDlg::OnBnClickedLogin),
            OnCommand(IDC_AUTOSTART, &CLoginDlg::OnBnClickedAutoStart),
            OnCommand(IDC_AUTOLOGIN, &CLoginDlg::OnBnClickedAutoLogin),
            OnNotify(EN_CHANGE, IDC_MOBILE, &CLoginDlg::OnEnChangeMobile),
            OnNotify(EN_CHANGE, IDC_PASSWORD, &CLoginDlg::OnEnChangePassword),
            OnCommand(IDC_REGISTER, &CLoginDlg::OnBnClickedRegister),
            OnCommand(IDC_FINDID, &CLoginDlg::OnBnClickedFindId),
        });
    return &map;
}

bool CLoginDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    CSettings& settings = Settings();

    // Filling the boxes raises their change notifications: both values are stored again.
    m_edtMobile.SetWindowText(settings.Mobile);
    ApplyEditColours(m_edtMobile);
    m_edtPassword.SetWindowText(settings.GetPassword());
    ApplyEditColours(m_edtPassword);
    // The boxes carry no labels: while empty, each says what goes into it.
    m_edtMobile.setPlaceholderText(QStringLiteral("휴대폰 번호"));
    m_edtPassword.setPlaceholderText(QStringLiteral("비밀번호"));

    // Both boxes must show the stored switches before the two handlers run below, since these copy
    // the boxes back into the settings and would otherwise overwrite the stored values.
    m_btnAutoLogin.SetCheck(settings.AutoLogin ? BST_CHECKED : BST_UNCHECKED);
    m_btnAutoStart.SetCheck(settings.AutoStart ? BST_CHECKED : BST_UNCHECKED);
    // As if clicked: the desktop's start-up follows the stored switch at every start.
    OnBnClickedAutoLogin();
    OnBnClickedAutoStart();

    const QString skinFile = SkinFile();
    m_btnLogin.LoadSkin(QStringLiteral("LOGIN"), skinFile);
    m_btnFindId.LoadSkin(QStringLiteral("FINDID"), skinFile);
    m_btnRegister.LoadSkin(QStringLiteral("REGISTER"), skinFile);

    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setEnabled(true);

    // Comes last because an automatic sign-in runs inside this call: settings, boxes and skins
    // have to be ready, and Create returns to the main dialog only after the attempt.
    TakeStartupDecision();
    return true;
}

void CLoginDlg::TakeStartupDecision() {
    if (IsOffline()) {
        // Clears the main dialog's online flag, without which the network's return would not count
        // as a restore and start a sign-in.
        m_mainDlg.SendMessage(CMainDlg::WM_NETWORK_LOST);
    } else if (Settings().AutoLogin) {
        SignInByItself();
    } else {
        m_mainDlg.SendMessage(WM_COMMAND, MAKEWPARAM(CMainDlg::ID_TRAY_SIGN_IN, BN_CLICKED), 0);
        SetTimer(kFocusTimer, 500);
    }
}

void CLoginDlg::OnTimer(UINT_PTR id) {
    if (id == kFocusTimer) {
        // The timer would fire every 500 ms; stopping it at the first tick keeps it from pulling
        // the focus back while the member types.
        KillTimer(kFocusTimer);
        m_edtMobile.setFocus(Qt::OtherFocusReason);
    }
    CDialogEx::OnTimer(id);
}

// The switches and the boxes: the settings follow the window at once.

void CLoginDlg::OnBnClickedAutoStart() {
    CSettings& settings = Settings();
    // BS_AUTOCHECKBOX has already toggled the box when the click arrives, so this reads the new
    // state.
    settings.AutoStart = m_btnAutoStart.GetCheck() == BST_CHECKED;
    SetRunAtStartup(settings.AutoStart);
    settings.Save();
}

void CLoginDlg::OnBnClickedAutoLogin() {
    CSettings& settings = Settings();
    settings.AutoLogin = m_btnAutoLogin.GetCheck() == BST_CHECKED;
    settings.Save();
}

void CLoginDlg::OnEnChangeMobile() {
    CSettings& settings = Settings();
    // An emptied box is stored as well; RunSignIn is where an empty number or password is caught.
    settings.Mobile = m_edtMobile.text();
    settings.Save();
}

void CLoginDlg::OnEnChangePassword() {
    CSettings& settings = Settings();
    settings.SetPassword(m_edtPassword.text());
    settings.Save();
}

void CLoginDlg::OnBnClickedRegister() {
    platform::shellOpen(ServiceUrl(QStringLiteral("/member/check-officeno/")));
}

void CLoginDlg::OnBnClickedFindId() {
    platform::shellOpen(ServiceUrl(QStringLiteral("/member/password_find/")));
}

// The sign-in procedure.

void CLoginDlg::OnBnClickedLogin() {
    RequestSignIn(SignInBy::Member);
}

void CLoginDlg::SignInByItself() {
    RequestSignIn(SignInBy::Agent);
}

void CLoginDlg::RequestSignIn(SignInBy by) {
    // The request and the message boxes keep the window's events running: a sign-in asked for
    // meanwhile (a click, the network coming back) waits for this one, rather than running
    // inside it or being lost.
    if (m_signingIn) {
        // One place is kept for waiting requests. If the agent's waits and the member clicks,
        // Member replaces it; an agent's request coming after that finds the place taken and
        // changes nothing.
        if (!m_pendingSignIn || by == SignInBy::Member)
            m_pendingSignIn = by;
        return;
    }
    std::optional<SignInBy> next = by;
    while (next) {
        {
            // Resets the flag at the end of the inner block, also when RunSignIn throws; a flag
            // left set would make all later requests wait for good.
            const QScopedValueRollback busy(m_signingIn, true);
            RunSignIn(*next);
        }
        // Empties the place while taking the request, so one dropped by the break below does not
        // turn up again after a later sign-in.
        next = std::exchange(m_pendingSignIn, std::nullopt);
        // Pointless by now: signed in already, or the agent's own asked for a network gone.
        if (m_mainDlg.GetSessionState() == CMainDlg::SESSION_SIGNED_IN ||
            (next == SignInBy::Agent && !m_mainDlg.IsOnline()))
            break;
    }
}

// The local checks run first, and each that fails shows its box and falls through to the last
// line, which offers the window. After a request, an empty m_lastMessage on failure means a
// refusal, a filled one a failed service.
void CLoginDlg::RunSignIn(SignInBy by) {
    CSettings& settings = Settings();
    if (IsOffline()) {
        MessageBox(QStringLiteral("인터넷이 연결되지 않았습니다."));
    } else if (settings.Mobile.isEmpty()) {
        MessageBox(QStringLiteral("휴대폰 번호를 입력하세요."));
    } else if (settings.GetPassword().isEmpty()) {
        MessageBox(QStringLiteral("비밀번호를 입력하세요."));
    } else {
        CSessionManager& session = CSingleton<CSessionManager>::Instance();
        // Fills the session that the success handler then reads its token from, so the message
        // must follow the request.
        const bool accepted = CSingleton<CWebService>::Instance().RequestDesktopToken(
            settings.Mobile, settings.GetPassword(), session);
        if (accepted) {
            m_mainDlg.SendMessage(CMainDlg::WM_SIGNIN_SUCCEEDED);
        } else if (!session.m_lastMessage.isEmpty() && by == SignInBy::Agent) {
            // The service failed, not the member's typing: nobody is waiting for an answer.
            m_mainDlg.RetrySignInLater();
        } else if (!session.m_lastMessage.isEmpty()) {
            // The box returns only once it is closed, so the window is shown after the member has
            // read the answer. A retry the agent has already scheduled stays in place here, unlike
            // after a refusal.
            MessageBox(session.m_lastMessage);
            m_mainDlg.SendMessage(CMainDlg::WM_SIGNIN_FAILED);
        } else {
            // Refused: the same number and password would be refused again.
            m_mainDlg.CancelSignInRetry();
            MessageBox(QStringLiteral("휴대폰 번호나 비밀번호가 맞지않습니다. 다시 시도 해주세요"));
            m_mainDlg.SendMessage(CMainDlg::WM_SIGNIN_FAILED);
        }
        return;
    }
    m_mainDlg.SendMessage(WM_COMMAND, MAKEWPARAM(CMainDlg::ID_TRAY_SIGN_IN, BN_CLICKED), 0);
}

void CLoginDlg::MessageBox(const QString& text) {
    // A hidden login window is not made the parent, so the box then stands by itself. The caption
    // drops the last suffix only: "a.b.c" gives "a.b".
    QMessageBox box(QMessageBox::NoIcon, QFileInfo(GetModulePath()).completeBaseName(), text,
                    QMessageBox::Ok, isVisible() ? this : nullptr);
    // The member's language, as the viewer's boxes speak it.
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ok->setText(QStringLiteral("확인"));
    ok->setIcon(QIcon());
    // Runs an event loop of its own until the box closes; timers and network changes still arrive
    // meanwhile, which is why RequestSignIn has to queue.
    box.exec();
}
