#include "ui/tray/SystemTray.h"

#include <QGuiApplication>
#include <QScreen>

#include "support/SystemInfo.h"
#include "ui/tray/MsgRelayWnd.h"
#include "ui/tray/NotificationArea.h"
#include "ui/wnd/MainWnd.h"
#include "ui/wnd/WndClass.h"

using namespace Ux;

namespace {

const QString kTrayClassName = QStringLiteral("CSystemTray");

}  // namespace

CSystemTray::CSystemTray() : CWnd(this) {
    const OsVersionInfo version = GetVersionEx();
    m_bShowBalloon = version.platformId == VER_PLATFORM_WIN32_NT && version.majorVersion >= 5;
}

CSystemTray::~CSystemTray() {
    if (m_bEnabled && !m_bRemoved)
        DeleteTrayIcon();
    CMsgRelayWnd::DestroyRelayWnd();
    DestroyWindow();
}

bool CSystemTray::CreateTrayWindow() {
    if (IsWindow())
        return true;
    RegisterClass({kTrayClassName, QString(), 0});
    SetClassName(kTrayClassName);
    SetStyles(WS_POPUP, 0);
    SetExists(true);
    // WM_SETTINGCHANGE with SPI_SETWORKAREA, as the desktop sends it when panels change.
    const auto workAreaChanged = [this] { SendMessage(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0); };
    for (QScreen* screen : QGuiApplication::screens())
        connect(screen, &QScreen::availableGeometryChanged, this, workAreaChanged);
    return true;
}

bool CSystemTray::DestroyWindow() {
    if (!IsWindow())
        return false;
    SendMessage(WM_DESTROY);
    KillAllTimers();
    for (QScreen* screen : QGuiApplication::screens())
        disconnect(screen, nullptr, this, nullptr);
    SetExists(false);
    return true;
}

bool CSystemTray::NotifyIcon(DWORD message) {
    return m_area && m_area->notifyIcon(message, m_nid);
}

bool CSystemTray::AddTrayIcon(const QIcon& icon, const QString& tip) {
    if (GetVersionEx().majorVersion < 4) {
        m_bEnabled = false;
        return false;
    }
    m_bEnabled = true;
    CreateTrayWindow();
    if (!m_area)
        m_area = NotificationArea::acquire();

    m_nid.cbSize = kNotifyIconDataSize;
    m_nid.hWnd = this;
    m_nid.uID = 0;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = WM_TRAY_NOTIFY;
    m_nid.hIcon = icon;
    m_nid.szTip = NotifyIconTip(tip);
    if (m_bShowBalloon) {
        m_nid.uFlags |= NIF_INFO;
        m_nid.szInfo.clear();
        m_nid.szInfoTitle.clear();
        m_nid.uTimeout = 20000;
        m_nid.dwInfoFlags = NIIF_INFO;
    }

    m_bHidden = false;
    m_savedFlags = m_nid.uFlags;
    const bool added = NotifyIcon(NIM_ADD);
    m_bHidden = m_bRemoved = m_bAddPending = !added;
    if (m_bShowBalloon)
        m_nid.szInfo.clear();
    return added;
}

bool CSystemTray::ReAddTrayIcon() {
    if (!m_bRemoved)
        DeleteTrayIcon();
    if (m_bEnabled) {
        m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        if (!NotifyIcon(NIM_ADD)) {
            m_bAddPending = true;
            return !m_bRemoved;
        }
        m_bHidden = m_bRemoved = false;
    }
    return !m_bRemoved;
}

bool CSystemTray::DeleteTrayIcon() {
    m_bAddPending = false;
    if (!m_bEnabled || m_bRemoved)
        return true;
    m_nid.uFlags = 0;
    if (NotifyIcon(NIM_DELETE))
        m_bHidden = m_bRemoved = true;
    return m_bRemoved;
}

void CSystemTray::SetContextMenu(QMenu* menu) {
    if (!m_area)
        m_area = NotificationArea::acquire();
    m_area->setContextMenu(this, m_nid.uID, menu);
}

QRect CSystemTray::GetIconRect() const {
    return m_area ? m_area->iconGeometry(this, m_nid.uID) : QRect();
}

const WndMessageMap* CSystemTray::GetMessageMap() const {
    static const WndMessageMap map(
        CWnd::GetMessageMap(),
        {
            OnMessage(WM_TRAY_NOTIFY, &CSystemTray::OnTrayNotify),
            OnRegisteredMessage(&TaskbarCreatedMessage, &CSystemTray::OnTaskbarCreated),
            OnMessage(WM_SETTINGCHANGE, &CSystemTray::OnSettingChange),
        });
    return &map;
}

LRESULT CSystemTray::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    QWidget* target = m_target ? m_target.data() : AfxGetMainWnd();
    if (target)
        Ux::PostMessage(target, WM_TRAY_NOTIFY, wParam, lParam);
    return 0;
}

void CSystemTray::AddWithSavedFlags() {
    m_nid.uFlags = m_savedFlags;
    m_bHidden = m_bAddPending = !NotifyIcon(NIM_ADD);
}

LRESULT CSystemTray::OnTaskbarCreated(WPARAM, LPARAM) {
    m_bAddPending = true;
    if (!m_bHidden)
        AddWithSavedFlags();
    return 0;
}

LRESULT CSystemTray::OnSettingChange(WPARAM wParam, LPARAM) {
    const LRESULT result = Default();
    if (wParam == SPI_SETWORKAREA) {
        m_bAddPending = !m_bHidden;
        if (!m_bHidden)
            AddWithSavedFlags();
    }
    return result;
}
