#include "agent/MainDlg.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>

#include "agent/AppLog.h"
#include "agent/LoginDialogTemplate.h"
#include "agent/LoginDlg.h"
#include "agent/SessionManager.h"
#include "agent/WebService.h"
#include "platform/ipc/AtomTable.h"
#include "platform/net/NetworkWatcher.h"
#include "platform/shell/Shell.h"
#include "support/Helpers.h"
#include "support/ServiceUrls.h"
#include "support/Settings.h"
#include "ui/draw/DeferredIcon.h"
#include "ui/tray/MsgRelayWnd.h"
#include "ui/tray/NotificationArea.h"
#include "ui/wnd/MainWnd.h"

using namespace Ux;

// The pictures live in the agent's library, whose resources a program must pull in; outside
// any namespace, as the resource's initialiser is.
static void InitResources() {
    Q_INIT_RESOURCE(agent);
}

namespace {

const QString kProductName = QStringLiteral("미르온");
// Time for a connection that came back to settle (addresses, routes, name service) before the
// agent signs in over it.
constexpr int kNetworkSettleMilliseconds = 3000;
// How long a sign-in the agent started by itself waits before it tries a failed service again.
constexpr int kSignInRetryMilliseconds = 60000;
// The look of TaskbarNotifier.xml that relayed messages are shown in.
const QString kMessageLook = QStringLiteral("Message");

CSettings& Settings() {
    return CSingleton<CSettings>::Instance();
}

QIcon ApplicationIcon() {
    InitResources();
    return DeferredIcon({QStringLiteral(":/agent/128.png"), QStringLiteral(":/agent/128-256.png")});
}

// The viewer in the installation folder; without one, the viewer found on the PATH, as the
// shell finds a program named by itself.
QString ViewerProgram() {
    const QString folder = Settings().AppPath;
    if (folder.isEmpty())
        return QStandardPaths::findExecutable(QStringLiteral("mrcad"));
    return AddTrailingBackslash(folder) + QStringLiteral("mrcad");
}

}  // namespace

unsigned SingleInstanceMessage() {
    static const unsigned message =
        platform::registerWindowMessage(QStringLiteral("_WM_REG_SINGLEINSTANCE_"));
    return message;
}

const DialogTemplate& MainDialogTemplate() {
    static const DialogTemplate dialogTemplate{
        .id = 102,
        .style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
        .cx = 190,
        .cy = 121,
        .className = QStringLiteral("CMiruonDlg"),
        .caption = kProductName,
        .fontName = QStringLiteral("MS Shell Dlg"),
        .pointSize = 9,
        .items = {},
    };
    return dialogTemplate;
}

CMainDlg::CMainDlg()
    : CDialogEx(MainDialogTemplate()),
      m_hIcon(ApplicationIcon()),
      m_pLoginDlg(std::make_unique<CLoginDlg>(*this)),
      m_popups(m_notifier, kMessageLook) {
    // Also what shows the window past setVisible (its QWindow's show) maps nothing.
    setAttribute(Qt::WA_DontShowOnScreen);
    connect(&m_messages, &CRelayedMessageSource::MessageArrived, this, &CMainDlg::OnMessageArrived);
    connect(&m_popups, &CPopupQueue::Shown, &m_messages, &CRelayedMessageSource::MessageShown);
    // Never early: a coarse timer may fire a few percent before its time.
    m_networkSettle.setSingleShot(true);
    m_networkSettle.setTimerType(Qt::PreciseTimer);
    connect(&m_networkSettle, &QTimer::timeout, this, &CMainDlg::OnNetworkSettled);
    m_signInRetry.setSingleShot(true);
    connect(&m_signInRetry, &QTimer::timeout, this, [this] {
        if (m_retryPending && m_bOnline && GetSessionState() == SESSION_SIGNED_OUT)
            m_pLoginDlg->SignInByItself();
    });
}

CMainDlg::~CMainDlg() {
    // Done here, while the object is still a CMainDlg: once this body ends, virtual calls reach
    // the base's message map and OnWmDestroy would no longer be found.
    DestroyWindow();
}

void CMainDlg::setVisible(bool visible) {
    if (!visible)
        QWidget::setVisible(false);
}

bool CMainDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    AfxSetMainWnd(this);
    setWindowIcon(m_hIcon);

    SetUpHostedTrayMenu();
    m_tray.AddTrayIcon(QIcon(QStringLiteral(":/agent/130.png")), kProductName);
    m_tray.SetNotifyTarget(this);

    CMsgRelayWnd::SetRelayTarget(this);
    CMsgRelayWnd::AddRelayMessage(WM_ENDSESSION);
    CMsgRelayWnd::AddRelayMessage(WM_QUERYENDSESSION);
    CMsgRelayWnd::AddRelayMessage(SingleInstanceMessage());
    CMsgRelayWnd::AddRelayMessage(TaskbarCreatedMessage());
    // The relay window speaks for this one on the desktop from here on, as a window of its own
    // would: a second start reaches the agent also while the start-up's sign-in waits.
    HideMainDialog();

    m_notifier.CreateNotifierWindow(this);
    m_notifier.LoadNotifierSkins(GetFolderOf(GetModulePath()) + QStringLiteral("/Skin/") +
                                 Settings().GetSkinName() + QStringLiteral("/TaskbarNotifier.xml"));

    // Before the start-up decision, so that no change after it goes unnoticed.
    m_networkWatcher = std::make_unique<platform::NetworkWatcher>();
    connect(m_networkWatcher.get(), &platform::NetworkWatcher::changed, this,
            [this] { OnNetworkChanged(); });

    RegisterLoginDialogClass();
    m_pLoginDlg->Create(this);
    return true;
}

const WndMessageMap* CMainDlg::GetMessageMap() const {
    static const WndMessageMap map(
        CDialogEx::GetMessageMap(),
        {
            OnCommand(ID_TRAY_RUN_CAD, &CMainDlg::OnTrayRunCad),
            OnCommand(ID_TRAY_EXIT, &CMainDlg::OnTrayExit),
            OnCommand(ID_TRAY_HOME_PAGE, &CMainDlg::OnTrayHomePage),
            OnCommand(ID_TRAY_SIGN_IN, &CMainDlg::OnTraySignIn),
            OnCommand(ID_TRAY_SIGN_OUT, &CMainDlg::OnTraySignOut),
            OnMessage(WM_SIGNIN_FAILED, &CMainDlg::OnSignInFailed),
            OnMessage(WM_SIGNIN_SUCCEEDED, &CMainDlg::OnSignInSucceeded),
            OnMessage(WM_RUN_CAD_VIEWER, &CMainDlg::OnRunCadViewerMessage),
            OnMessage(CSystemTray::WM_TRAY_NOTIFY, &CMainDlg::OnTrayNotify),
            OnMessage(WM_NETWORK_RESTORED, &CMainDlg::OnNetworkRestored),
            OnMessage(WM_NETWORK_LOST, &CMainDlg::OnNetworkLost),
            OnMessage(CTaskbarNotifier::WM_NOTIFIER_LINK_CLICKED, &CMainDlg::OnNotifierLinkClicked),
            OnRegisteredMessage(&SingleInstanceMessage, &CMainDlg::OnSingleInstance),
            OnRegisteredMessage(&TaskbarCreatedMessage, &CMainDlg::OnTaskbarCreated),
            OnMessage(WM_QUERYDRAGICON, &CMainDlg::OnQueryDragIcon),
            OnMessage(WM_WINDOWPOSCHANGING, &CMainDlg::OnWindowPosChanging),
            OnMessage(WM_DESTROY, &CMainDlg::OnWmDestroy),
        });
    return &map;
}

// The session.

LRESULT CMainDlg::OnSignInSucceeded(WPARAM, LPARAM) {
    CancelSignInRetry();
    SetSessionState(SESSION_SIGNED_IN);
    LogDebug(kProductName + QStringLiteral("에 로그인 되었습니다. (") + Settings().Mobile +
             QStringLiteral(")"));
    m_pLoginDlg->ShowWindow(SW_HIDE);
    HideMainDialog();
    // A reply that accepts the member without a token: then no messages are asked for.
    const QString& token = CSingleton<CSessionManager>::Instance().m_token;
    if (!token.isEmpty())
        m_messages.Start(token);
    return 0;
}

LRESULT CMainDlg::OnSignInFailed(WPARAM, LPARAM) {
    SetSessionState(SESSION_SIGNED_OUT);
    StopMessages();
    HideMainDialog();
    m_pLoginDlg->ShowWindow(SW_SHOW);
    return 0;
}

LRESULT CMainDlg::OnNetworkRestored(WPARAM, LPARAM) {
    // Counted from the latest restore: a network that comes and goes settles once it stays.
    m_networkSettle.start(kNetworkSettleMilliseconds);
    return 0;
}

void CMainDlg::OnNetworkSettled() {
    // Lost again meanwhile: the agent stays offline until the next restore.
    if (IsOffline())
        return;
    if (m_bOnline) {
        // A change while online: the next try of a sign-in the service failed.
        if (m_retryPending && GetSessionState() == SESSION_SIGNED_OUT)
            m_pLoginDlg->SignInByItself();
        return;
    }
    m_bOnline = true;
    SetSessionState(SESSION_SIGNED_OUT);
    m_pLoginDlg->SignInByItself();
}

void CMainDlg::RetrySignInLater() {
    m_retryPending = true;
    m_signInRetry.start(kSignInRetryMilliseconds);
    LogDebug(QStringLiteral("Sign-in: tried again in %1 s, or once the network changes")
                 .arg(kSignInRetryMilliseconds / 1000));
}

void CMainDlg::CancelSignInRetry() {
    m_retryPending = false;
    m_signInRetry.stop();
}

LRESULT CMainDlg::OnNetworkLost(WPARAM, LPARAM) {
    // The sign-in that follows the network's return is the next try.
    CancelSignInRetry();
    m_networkSettle.stop();
    m_bOnline = false;
    SendMessage(WM_COMMAND, MAKEWPARAM(ID_TRAY_SIGN_OUT, BN_CLICKED), 0);
    SetSessionState(SESSION_SIGNED_OUT);
    return 0;
}

void CMainDlg::OnNetworkChanged() {
    const bool offline = IsOffline();
    if (offline && m_bOnline)
        SendMessage(WM_NETWORK_LOST);
    else if (!offline && !m_bOnline)
        SendMessage(WM_NETWORK_RESTORED);
    else if (!offline && m_retryPending && GetSessionState() == SESSION_SIGNED_OUT)
        // Another route or address may reach the service: tried once it has settled.
        m_networkSettle.start(kNetworkSettleMilliseconds);
}

void CMainDlg::OnTraySignIn() {
    if (!m_pLoginDlg->IsWindowVisible()) {
        HideMainDialog();
        m_pLoginDlg->ShowWindow(SW_SHOW);
    }
    // ShowWindow raised and activated it; bring it forward also when it was shown already.
    m_pLoginDlg->raise();
    m_pLoginDlg->activateWindow();
}

void CMainDlg::OnTraySignOut() {
    LogDebug(kProductName + QStringLiteral("에 로그아웃 되었습니다. (") + Settings().Mobile +
             QStringLiteral(")"));
    // The session's token ends with it: no messages are asked for without a sign-in.
    StopMessages();
    CSingleton<CSessionManager>::Instance().m_token.clear();
    HideMainDialog();
    // OnNetworkLost comes this way and sets the state itself.
    if (!m_bOnline)
        return;
    SetSessionState(SESSION_SIGNED_OUT);
    if (m_bShowLoginAfterSignOut)
        SendMessage(WM_COMMAND, MAKEWPARAM(ID_TRAY_SIGN_IN, BN_CLICKED), 0);
}

void CMainDlg::OnTrayExit() {
    // Has to come before the sign-out, which is carried out within the send below and would
    // otherwise open the login window just before the agent closes.
    m_bShowLoginAfterSignOut = false;
    if (GetSessionState() != SESSION_SIGNED_OUT)
        SendMessage(WM_COMMAND, MAKEWPARAM(ID_TRAY_SIGN_OUT, BN_CLICKED), 0);
    SendMessage(WM_CLOSE);
}

void CMainDlg::HideMainDialog() {
    CMsgRelayWnd::EnableRelay(true);
    CMsgRelayWnd::HideFromTaskbar(this);
    // The template carries WS_VISIBLE; taking it off keeps the style in line with a window that is
    // not shown.
    ModifyStyle(WS_VISIBLE, 0);
}

// The tray.

LRESULT CMainDlg::OnTrayNotify(WPARAM, LPARAM lParam) {
    // The tray puts the mouse message in the low word of lParam. A left click matters only while
    // signed out; a right click opens the menu in either state.
    switch (LOWORD(static_cast<WPARAM>(lParam))) {
        case WM_LBUTTONUP:
            if (GetSessionState() == SESSION_SIGNED_OUT)
                SendMessage(WM_COMMAND, MAKEWPARAM(ID_TRAY_SIGN_IN, BN_CLICKED), 0);
            break;
        case WM_RBUTTONUP:
            ShowTrayMenu();
            break;
        default:
            break;
    }
    return 1;
}

void CMainDlg::BuildTrayMenu(QMenu& menu) const {
    menu.clear();
    const auto add = [&menu](UINT id, const QString& text, bool enabled, bool isDefault) {
        QAction* action = menu.addAction(text);
        action->setData(id);
        action->setEnabled(enabled);
        if (isDefault) {
            // The default item is drawn bold, as a menu's default item is.
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
    };
    if (m_bOnline) {
        if (GetSessionState() == SESSION_SIGNED_OUT)
            add(ID_TRAY_SIGN_IN, QStringLiteral("로그인"), true, false);
        else
            add(ID_TRAY_SIGN_OUT, QStringLiteral("로그아웃"), true, false);
        menu.addSeparator();
        add(ID_TRAY_HOME_PAGE, QStringLiteral("미르온 웹사이트 열기"), true, true);
        add(ID_TRAY_RUN_CAD, QStringLiteral("미르캐드 실행"), true, false);
    } else {
        add(ID_TRAY_HOME_PAGE, QStringLiteral("인터넷이 연결되지 않았습니다."), false, true);
    }
    add(ID_TRAY_EXIT, QStringLiteral("끝내기"), true, false);
}

void CMainDlg::SetUpHostedTrayMenu() {
    // Built afresh whenever the host is about to show it; a chosen item reaches the dialog as
    // a posted WM_COMMAND, as from the agent's own menu.
    connect(&m_hostedTrayMenu, &QMenu::aboutToShow, this,
            [this] { BuildTrayMenu(m_hostedTrayMenu); });
    connect(&m_hostedTrayMenu, &QMenu::triggered, this, [this](QAction* chosen) {
        PostMessage(WM_COMMAND, MAKEWPARAM(chosen->data().toUInt(), BN_CLICKED), 0);
    });
    BuildTrayMenu(m_hostedTrayMenu);
    m_tray.SetContextMenu(&m_hostedTrayMenu);
}

void CMainDlg::ShowTrayMenu() {
    QMenu menu;
    BuildTrayMenu(menu);
    // At the icon, opening away from the screen's edge it is on; the pointer's last known
    // place only when the host does not tell where the icon is.
    QPoint at = QCursor::pos();
    const QRect icon = m_tray.GetIconRect();
    if (!icon.isEmpty()) {
        const QSize size = menu.sizeHint();
        const QScreen* screen = QGuiApplication::screenAt(icon.center());
        const QRect area = screen ? screen->geometry() : QRect(icon.topLeft(), size);
        at.setX(std::clamp(icon.left(), area.left(),
                           std::max(area.left(), area.right() + 1 - size.width())));
        at.setY(icon.center().y() > area.center().y() ? icon.top() - size.height()
                                                      : icon.bottom() + 1);
    }
    // The chosen command reaches the dialog as a posted WM_COMMAND, once the menu is gone.
    if (const QAction* chosen = menu.exec(at))
        PostMessage(WM_COMMAND, MAKEWPARAM(chosen->data().toUInt(), BN_CLICKED), 0);
    PostMessage(WM_NULL);
}

// A restarted taskbar has lost its icons and announces itself with this message, so the icon has
// to be added again.
LRESULT CMainDlg::OnTaskbarCreated(WPARAM, LPARAM) {
    m_tray.ReAddTrayIcon();
    return 0;
}

// What the agent opens.

void CMainDlg::OnTrayHomePage() {
    platform::shellOpen(HomePageUrl());
}

// A second start broadcasts this and then ends; the agent already running answers by opening the
// home page.
LRESULT CMainDlg::OnSingleInstance(WPARAM, LPARAM) {
    OnTrayHomePage();
    return 0;
}

void CMainDlg::OnTrayRunCad() {
    // A missing viewer is not reported.
    platform::shellOpen(ViewerProgram());
}

LRESULT CMainDlg::OnRunCadViewerMessage(WPARAM, LPARAM) {
    OnTrayRunCad();
    return 0;
}

// Relayed messages.

void CMainDlg::OnMessageArrived(int id, const QString& title, const QString& message,
                                const QString& link, quint64 ticket) {
    m_popups.Push({id, title, message, link, ticket});
}

void CMainDlg::StopMessages() {
    m_messages.Stop();
    // What has not been shown was not acknowledged either: the next session brings it again.
    m_popups.Clear();
}

LRESULT CMainDlg::OnNotifierLinkClicked(WPARAM, LPARAM) {
    if (const int id = m_popups.CurrentId(); id != 0)
        CSingleton<CWebService>::Instance().ReportReception(id, Settings().Mobile, true);
    const QString link = m_notifier.GetLink();
    if (!link.isEmpty()) {
        LogDebug(QStringLiteral("Message Hyperlink: ") + link);
        platform::shellOpen(link);
    }
    return 0;
}

// The window itself.

LRESULT CMainDlg::OnQueryDragIcon(WPARAM, LPARAM) {
    // The result points at the member itself, so it is valid only while this dialog lives and the
    // receiver must not free it.
    return reinterpret_cast<LRESULT>(&m_hIcon);
}

LRESULT CMainDlg::OnWindowPosChanging(WPARAM, LPARAM lParam) {
    // Default handling runs first because it may change the flags; clearing the show flag
    // afterwards has the last word. A null lParam is passed over.
    const LRESULT result = Default();
    if (auto* position = reinterpret_cast<WINDOWPOS*>(lParam))
        position->flags &= ~SWP_SHOWWINDOW;
    return result;
}

LRESULT CMainDlg::OnWmDestroy(WPARAM, LPARAM) {
    const LRESULT result = Default();
    StopMessages();
    m_networkWatcher.reset();
    m_networkSettle.stop();
    CancelSignInRetry();
    if (m_notifier.IsWindow())
        m_notifier.DestroyWindow();
    if (m_tray.IsWindow())
        m_tray.DestroyWindow();
    if (m_pLoginDlg) {
        m_pLoginDlg->DestroyWindow();
        m_pLoginDlg.reset();
    }
    return result;
}
