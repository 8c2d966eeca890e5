#pragma once

#include <QIcon>
#include <QMenu>
#include <QTimer>
#include <atomic>
#include <memory>

#include "agent/PopupQueue.h"
#include "agent/RelayedMessageSource.h"
#include "ui/dialog/DialogEx.h"
#include "ui/notifier/TaskbarNotifier.h"
#include "ui/tray/SystemTray.h"

namespace platform {
class NetworkWatcher;
}

class CLoginDlg;

// The agent's main window, which never shows itself: it owns the tray icon, the popup notifier
// and the login window, holds the session state, and turns tray clicks, menu commands and
// messages from other processes into actions. It runs modally for the agent's whole life;
// closing it ends the agent.
class CMainDlg : public Ux::CDialogEx {
    Q_OBJECT

public:
    enum SessionState { SESSION_SIGNED_IN = 1, SESSION_SIGNED_OUT = 5 };

    // The session's private messages, sent with wParam and lParam 0.
    static constexpr Ux::UINT WM_SIGNIN_SUCCEEDED = Ux::WM_USER + 200;
    static constexpr Ux::UINT WM_SIGNIN_FAILED = Ux::WM_USER + 201;
    static constexpr Ux::UINT WM_NETWORK_RESTORED = Ux::WM_USER + 202;
    static constexpr Ux::UINT WM_NETWORK_LOST = Ux::WM_USER + 203;
    static constexpr Ux::UINT WM_RUN_CAD_VIEWER = Ux::WM_USER + 400;

    // The tray menu's commands.
    static constexpr Ux::UINT ID_TRAY_EXIT = 50002;
    static constexpr Ux::UINT ID_TRAY_HOME_PAGE = 50003;
    static constexpr Ux::UINT ID_TRAY_RUN_CAD = 50004;
    static constexpr Ux::UINT ID_TRAY_SIGN_IN = 50005;
    static constexpr Ux::UINT ID_TRAY_SIGN_OUT = 50006;

    CMainDlg();
    ~CMainDlg() override;

    // The machine's network may have changed: tells the session when it went or came back.
    // The netlink watcher calls it on the user-interface thread.
    void OnNetworkChanged();

    // A sign-in the agent started by itself failed at the service: it tries again in a
    // minute, or a few seconds after the network changed, while online and signed out.
    void RetrySignInLater();
    void CancelSignInRetry();

    SessionState GetSessionState() const { return SessionState(m_sessionState.load()); }
    bool IsOnline() const { return m_bOnline; }
    CLoginDlg* GetLoginDlg() const { return m_pLoginDlg.get(); }

protected:
    bool OnInitDialog() override;
    const Ux::WndMessageMap* GetMessageMap() const override;
    // Every way of showing the window ends here; it stays hidden.
    void setVisible(bool visible) override;

private:
    Ux::LRESULT OnSignInSucceeded(Ux::WPARAM, Ux::LPARAM);
    Ux::LRESULT OnSignInFailed(Ux::WPARAM, Ux::LPARAM);
    Ux::LRESULT OnNetworkRestored(Ux::WPARAM, Ux::LPARAM);
    Ux::LRESULT OnNetworkLost(Ux::WPARAM, Ux::LPARAM);
    Ux::LRESULT OnRunCadViewerMessage(Ux::WPARAM, Ux::LPARAM);
    Ux::LRESULT OnTrayNotify(Ux::WPARAM, Ux::LPARAM lParam);
    Ux::LRESULT OnNotifierLinkClicked(Ux::WPARAM, Ux::LPARAM);
    Ux::LRESULT OnSingleInstance(Ux::WPARAM, Ux::LPARAM);
    Ux::LRESULT OnTaskbarCreated(Ux::WPARAM, Ux::LPARAM);
    Ux::LRESULT OnQueryDragIcon(Ux::WPARAM, Ux::LPARAM);
    Ux::LRESULT OnWindowPosChanging(Ux::WPARAM, Ux::LPARAM lParam);
    Ux::LRESULT OnWmDestroy(Ux::WPARAM, Ux::LPARAM);

    void OnTrayExit();
    void OnTrayHomePage();
    void OnTrayRunCad();
    void OnTraySignIn();
    void OnTraySignOut();

    // The tray menu's items for the session as it is now.
    void BuildTrayMenu(QMenu& menu) const;
    // The menu a StatusNotifierItem host shows at the icon itself.
    void SetUpHostedTrayMenu();
    // The agent's own menu at the icon, for an XEmbed host (WM_RBUTTONUP).
    void ShowTrayMenu();
    // Switches the relay on and puts the window under the relay window, off the taskbar.
    void HideMainDialog();
    void SetSessionState(SessionState state) { m_sessionState.exchange(state); }
    // The settle after a restore has run out: online again only when the network still is.
    void OnNetworkSettled();
    void OnMessageArrived(int id, const QString& title, const QString& message, const QString& link,
                          quint64 ticket);
    void StopMessages();

    bool m_bOnline = true;
    bool m_bShowLoginAfterSignOut = true;
    QIcon m_hIcon;
    std::unique_ptr<CLoginDlg> m_pLoginDlg;
    CSystemTray m_tray;
    Ux::CTaskbarNotifier m_notifier;
    std::atomic<int> m_sessionState{SESSION_SIGNED_OUT};
    // The relayed messages on their way to the screen; the current message id is its
    // CurrentId, the one the popup on the screen shows.
    CPopupQueue m_popups;
    std::unique_ptr<platform::NetworkWatcher> m_networkWatcher;
    QTimer m_networkSettle;
    QTimer m_signInRetry;
    bool m_retryPending = false;
    CRelayedMessageSource m_messages;
    QMenu m_hostedTrayMenu;
};

// The registered "_WM_REG_SINGLEINSTANCE_", which a second start broadcasts; registered once,
// before start-up runs.
unsigned SingleInstanceMessage();

// The dialog template 102 of the main window.
const Ux::DialogTemplate& MainDialogTemplate();
