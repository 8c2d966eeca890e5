#pragma once

#include <optional>

#include "ui/button/SkinButton.h"
#include "ui/dialog/DialogEx.h"
#include "ui/edit/SkinEdit.h"

class CMainDlg;

// The login window, created hidden by the main dialog, its frame skinned through its window
// class "CLoginDlg". It shows the stored mobile number and password and the two switches, and
// keeps the settings equal to itself: every keystroke and every switch is saved at once, the
// password as cipher text. Its initialisation takes the start-up decision: offline, the agent
// goes offline without asking; with automatic sign-in on, it signs in at once; otherwise the
// window is offered. Its sign-in command (1000) runs the sign-in procedure with the stored
// mobile number and password and tells the main dialog the outcome.
class CLoginDlg : public Ux::CDialogEx {
    Q_OBJECT

public:
    static constexpr int IDC_LOGIN = 1000;
    static constexpr int IDC_MOBILE = 1001;
    static constexpr int IDC_PASSWORD = 1002;
    static constexpr int IDC_AUTOSTART = 1003;
    static constexpr int IDC_AUTOLOGIN = 1004;
    static constexpr int IDC_REGISTER = 1005;
    static constexpr int IDC_FINDID = 1006;
    static constexpr Ux::UINT_PTR kFocusTimer = 100;
    // The edit boxes' border colours, 0x00BBGGRR.
    static constexpr Ux::COLORREF kEditBorderColour = 0xE3D5CE;
    static constexpr Ux::COLORREF kEditHoverBorderColour = 0xDACBC4;

    explicit CLoginDlg(CMainDlg& mainDlg);
    ~CLoginDlg() override;

    // The sign-in procedure as the agent starts it by itself (at start-up, when the network
    // came back, when it tries again): a service that fails it shows no box, and the main
    // dialog tries again later. A refusal and the local checks say so as for the member's.
    void SignInByItself();

protected:
    void DoDataExchange(Ux::CDataExchange* pDX) override;
    bool OnInitDialog() override;
    // Enter does nothing: it neither signs in nor closes the window.
    void OnOK() override {}
    void OnTimer(Ux::UINT_PTR id) override;
    const Ux::WndMessageMap* GetMessageMap() const override;

private:
    void OnBnClickedLogin();
    void OnBnClickedAutoStart();
    void OnBnClickedAutoLogin();
    void OnEnChangeMobile();
    void OnEnChangePassword();
    void OnBnClickedRegister();
    void OnBnClickedFindId();

    enum class SignInBy { Member, Agent };
    // Runs the sign-in procedure, or, while one runs (its request, its box), once that one has
    // finished, unless the member is signed in by then; a member's request outranks the agent's.
    void RequestSignIn(SignInBy by);
    void RunSignIn(SignInBy by);

    void TakeStartupDecision();
    // A standard message box with an OK button and no icon, captioned with the program's name.
    void MessageBox(const QString& text);

    CMainDlg& m_mainDlg;
    Ux::CSkinButton m_btnLogin;
    Ux::CSkinButton m_btnAutoStart;
    Ux::CSkinButton m_btnAutoLogin;
    Ux::CSkinButton m_btnRegister;
    Ux::CSkinButton m_btnFindId;
    Ux::CSkinEdit m_edtMobile;
    Ux::CSkinEdit m_edtPassword;
    bool m_signingIn = false;
    std::optional<SignInBy> m_pendingSignIn;
};
