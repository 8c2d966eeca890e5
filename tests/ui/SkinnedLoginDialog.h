#pragma once

#include <vector>

#include "agent/LoginDialogTemplate.h"
#include "ui/button/SkinButton.h"
#include "ui/dialog/DialogEx.h"
#include "ui/edit/SkinEdit.h"

// The agent's login window template with the skinned controls bound as the login window
// binds them: the three picture buttons from the skin file, the two check boxes drawn without a
// picture, the two edit boxes in the window's border colours. It records the clicks it gets,
// each with the check state the clicked button had by then; Enter does nothing.
class SkinnedLoginDialog : public Ux::CDialogEx {
public:
    struct Click {
        int id;
        int check;
    };

    explicit SkinnedLoginDialog(QString skinFile)
        : CDialogEx(LoginDialogTemplate()), m_skinFile(std::move(skinFile)) {}
    ~SkinnedLoginDialog() override { DestroyWindow(); }

    Ux::CSkinButton m_login;
    Ux::CSkinButton m_autoStart;
    Ux::CSkinButton m_autoLogin;
    Ux::CSkinButton m_register;
    Ux::CSkinButton m_findId;
    Ux::CSkinEdit m_mobile;
    Ux::CSkinEdit m_password;
    std::vector<Click> m_clicks;

protected:
    void DoDataExchange(Ux::CDataExchange* pDX) override {
        Ux::DDX_Control(pDX, 1000, m_login);
        Ux::DDX_Control(pDX, 1001, m_mobile);
        Ux::DDX_Control(pDX, 1002, m_password);
        Ux::DDX_Control(pDX, 1003, m_autoStart);
        Ux::DDX_Control(pDX, 1004, m_autoLogin);
        Ux::DDX_Control(pDX, 1005, m_register);
        Ux::DDX_Control(pDX, 1006, m_findId);
    }
    bool OnInitDialog() override {
        CDialogEx::OnInitDialog();
        for (Ux::CSkinEdit* box : {&m_mobile, &m_password}) {
            box->m_borderColour = Ux::RGB(206, 213, 227);
            box->m_hoverBorderColour = Ux::RGB(196, 203, 218);
        }
        m_autoStart.SetCheck(Ux::BST_CHECKED);
        m_login.LoadSkin(QStringLiteral("LOGIN"), m_skinFile);
        m_findId.LoadSkin(QStringLiteral("FINDID"), m_skinFile);
        m_register.LoadSkin(QStringLiteral("REGISTER"), m_skinFile);
        return true;
    }
    void OnOK() override {}
    const Ux::WndMessageMap* GetMessageMap() const override {
        static const Ux::WndMessageMap map(
            CDialogEx::GetMessageMap(),
            {Ux::OnMessage(Ux::WM_COMMAND, &SkinnedLoginDialog::OnAnyCommand)});
        return &map;
    }

private:
    Ux::LRESULT OnAnyCommand(Ux::WPARAM wParam, Ux::LPARAM) {
        const int id = static_cast<int>(Ux::LOWORD(wParam));
        if (Ux::HIWORD(wParam) != Ux::BN_CLICKED)
            return 0;
        if (id == Ux::IDCANCEL) {
            OnCancel();
            return 0;
        }
        const auto* button = qobject_cast<const Ux::CSkinButton*>(GetDlgItem(id));
        m_clicks.push_back({id, button ? button->GetCheck() : 0});
        return 0;
    }

    QString m_skinFile;
};
