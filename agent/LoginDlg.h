#pragma once

#include "ui/dialog/DialogEx.h"

class CMainDlg;

// The login window, created hidden by the main dialog. Its initialisation takes the start-up
// decision: offline, the agent goes offline without asking; with automatic sign-in on, it
// signs in at once; otherwise the window is offered. Its sign-in command (1000) runs the
// sign-in procedure with the stored mobile number and password and tells the main dialog the
// outcome.
class CLoginDlg : public Ux::CDialogEx {
    Q_OBJECT

public:
    static constexpr int IDC_LOGIN = 1000;
    static constexpr Ux::UINT_PTR kFocusTimer = 100;

    explicit CLoginDlg(CMainDlg& mainDlg);
    ~CLoginDlg() override;

protected:
    bool OnInitDialog() override;
    // Enter does nothing: it neither signs in nor closes the window.
    void OnOK() override {}
    void OnTimer(Ux::UINT_PTR id) override;
    const Ux::WndMessageMap* GetMessageMap() const override;

private:
    void OnSignIn();
    void TakeStartupDecision();
    // A standard message box with an OK button and no icon, captioned with the program's name.
    void MessageBox(const QString& text);

    CMainDlg& m_mainDlg;
    bool m_signingIn = false;
};

// The dialog template 129 of the login window.
const Ux::DialogTemplate& LoginDialogTemplate();
