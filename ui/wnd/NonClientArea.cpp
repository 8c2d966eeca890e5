#include "ui/wnd/NonClientArea.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>

#include "ui/gdi/PaintDC.h"
#include "ui/wnd/ClientArea.h"
#include "ui/wnd/SystemMetrics.h"
#include "ui/wnd/Wnd.h"

namespace Ux {

namespace {

Qt::CursorShape CursorOf(int hitCode) {
    switch (hitCode) {
        case HTLEFT:
        case HTRIGHT:
            return Qt::SizeHorCursor;
        case HTTOP:
        case HTBOTTOM:
            return Qt::SizeVerCursor;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            return Qt::SizeFDiagCursor;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            return Qt::SizeBDiagCursor;
        default:
            return Qt::ArrowCursor;
    }
}

LPARAM PackPoint(const QPoint& point) {
    return MAKELPARAM(point.x(), point.y());
}

}  // namespace

NonClientArea::NonClientArea(CWnd* window)
    : m_window(window),
      m_widget(window->GetWidget()),
      m_client(new ClientArea(window->GetWidget(), this)),
      m_sizeMove(window) {
    m_widget->setMouseTracking(true);
    m_client->setGeometry(m_widget->rect());
}

NonClientArea::~NonClientArea() {
    delete m_client.data();
}

bool NonClientArea::HasTitleBar() const {
    return (m_window->GetStyle() & WS_CAPTION) == WS_CAPTION;
}

void NonClientArea::StylesChanged() {
    const DWORD style = m_window->GetStyle();
    const DWORD exStyle = m_window->GetExStyle();
    Qt::WindowFlags flags = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
    if (!HasTitleBar()) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (style & WS_SYSMENU) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (style & WS_MINIMIZEBOX)
                flags |= Qt::WindowMinimizeButtonHint;
            if (style & WS_MAXIMIZEBOX)
                flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    if (exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    if (flags != m_widget->windowFlags()) {
        const bool visible = m_widget->isVisible();
        m_widget->setWindowFlags(flags);
        if (visible)
            m_widget->show();
    }
    ApplySizeLimits();
}

void NonClientArea::FrameChanged() {
    if (!m_client)
        return;
    RECT area{0, 0, m_widget->width(), m_widget->height()};
    m_window->SendMessage(WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&area));
    m_client->setGeometry(area.left, area.top, std::max(0, area.Width()),
                          std::max(0, area.Height()));
    ApplySizeLimits();
    RedrawFrame();
}

void NonClientArea::Resize(const QSize& size) {
    m_widget->setMinimumSize(0, 0);
    m_widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_widget->resize(size);
    FrameChanged();
    SendSize();
}

void NonClientArea::ApplySizeLimits() {
    if (!m_window->IsWindow())
        return;
    MINMAXINFO limits{};
    const QSize screen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    limits.ptMaxSize = {screen.width(), screen.height()};
    limits.ptMinTrackSize = {0, 0};
    limits.ptMaxTrackSize = {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    m_window->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // A window manager's frame without a sizing border keeps the window at its size.
    if (HasTitleBar() && !(m_window->GetStyle() & WS_THICKFRAME)) {
        m_widget->setFixedSize(m_widget->size());
        return;
    }
    m_widget->setMinimumSize(std::clamp(limits.ptMinTrackSize.x, 0, QWIDGETSIZE_MAX),
                             std::clamp(limits.ptMinTrackSize.y, 0, QWIDGETSIZE_MAX));
    m_widget->setMaximumSize(std::clamp(limits.ptMaxTrackSize.x, 0, QWIDGETSIZE_MAX),
                             std::clamp(limits.ptMaxTrackSize.y, 0, QWIDGETSIZE_MAX));
}

void NonClientArea::RedrawFrame() {
    QRegion frame(m_widget->rect());
    if (m_client)
        frame -= m_client->geometry();
    if (!frame.isEmpty())
        m_widget->update(frame);
}

void NonClientArea::WindowDestroyed() {
    m_sizeMove.Cancel();
    m_lastSize = {};
    m_trackingLeave = false;
}

void NonClientArea::ClientEntered() {
    LeaveFrame();
}

void NonClientArea::LeaveFrame() {
    if (!m_trackingLeave)
        return;
    m_trackingLeave = false;
    m_window->SendMessage(WM_NCMOUSELEAVE);
}

void NonClientArea::EraseClientBackground(CDC* dc) {
    m_window->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
}

QPoint NonClientArea::WindowPoint(const QPoint& local) const {
    // The origin GetWindowRect reports: a top-level window's place as Qt has it, which is where
    // the program asked for it until the window system says otherwise.
    const QPoint origin =
        m_widget->isWindow() ? m_widget->geometry().topLeft() : m_widget->mapToGlobal(QPoint());
    return origin + local;
}

int NonClientArea::HitTest(const QPoint& global) {
    return static_cast<int>(m_window->SendMessage(WM_NCHITTEST, 0, PackPoint(global)));
}

bool NonClientArea::TranslateEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::Paint:
            Paint(static_cast<QPaintEvent*>(event));
            return true;
        case QEvent::Resize:
            FrameChanged();
            SendSize();
            return false;
        case QEvent::WindowStateChange:
            FrameChanged();
            SendSize();
            return false;
        case QEvent::Show:
            if (!event->spontaneous())
                m_window->SendMessage(WM_SHOWWINDOW, 1, 0);
            return false;
        case QEvent::Hide:
            m_sizeMove.Cancel();
            if (!event->spontaneous())
                m_window->SendMessage(WM_SHOWWINDOW, 0, 0);
            return false;
        case QEvent::WindowActivate:
            m_window->SendMessage(WM_NCACTIVATE, 1, 0);
            m_window->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
            return false;
        case QEvent::WindowDeactivate:
            m_window->SendMessage(WM_NCACTIVATE, 0, 0);
            m_window->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
            return false;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            TranslateMouse(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::Leave:
            LeaveFrame();
            return false;
        case QEvent::Close:
            // The window manager's close request: the window decides, as on its close button.
            event->ignore();
            m_window->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        default:
            return false;
    }
}

void NonClientArea::Paint(QPaintEvent* event) {
    CPaintDC dc(m_widget, event);
    m_painting = &dc;
    m_window->SendMessage(WM_NCPAINT, 1, 0);
    m_painting = nullptr;
}

void NonClientArea::SendSize() {
    WPARAM kind = SIZE_RESTORED;
    if (m_widget->isMinimized())
        kind = SIZE_MINIMIZED;
    else if (m_widget->isMaximized())
        kind = SIZE_MAXIMIZED;
    // Qt delivers the resize of a hidden widget when it is shown; the window had its WM_SIZE
    // then already, as a window gets it when its size changes and not again.
    const std::pair<WPARAM, QSize> size{kind, m_widget->size()};
    if (size == m_lastSize)
        return;
    m_lastSize = size;
    RECT client;
    m_window->GetClientRect(&client);
    m_window->SendMessage(WM_SIZE, kind, MAKELPARAM(client.Width(), client.Height()));
}

void NonClientArea::TranslateMouse(QMouseEvent* event) {
    event->accept();
    if (m_sizeMove.HandleMouse(event))
        return;
    const QPoint global = WindowPoint(event->position().toPoint());
    const int hit = HitTest(global);
    const WPARAM code = static_cast<WPARAM>(static_cast<std::uint16_t>(hit));
    const auto self = reinterpret_cast<WPARAM>(m_widget);
    const bool left = event->button() == Qt::LeftButton;
    switch (event->type()) {
        case QEvent::MouseMove:
            m_window->SendMessage(WM_SETCURSOR, self, MAKELPARAM(hit, WM_MOUSEMOVE));
            m_window->SendMessage(WM_NCMOUSEMOVE, code, PackPoint(global));
            break;
        case QEvent::MouseButtonPress:
            m_window->SendMessage(WM_SETCURSOR, self, MAKELPARAM(hit, WM_LBUTTONDOWN));
            if (left)
                m_window->SendMessage(WM_NCLBUTTONDOWN, code, PackPoint(global));
            break;
        case QEvent::MouseButtonRelease:
            if (left)
                m_window->SendMessage(WM_NCLBUTTONUP, code, PackPoint(global));
            break;
        case QEvent::MouseButtonDblClick:
            if (left)
                m_window->SendMessage(WM_NCLBUTTONDBLCLK, code, PackPoint(global));
            break;
        default:
            break;
    }
}

bool NonClientArea::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    const int hit = static_cast<std::int16_t>(wParam & 0xFFFF);
    const QPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
        case WM_NCHITTEST: {
            if (!m_client)
                return true;
            const QRect client(WindowPoint(m_client->pos()), m_client->size());
            *result = client.contains(point) ? HTCLIENT : HTNOWHERE;
            return true;
        }
        case WM_SETCURSOR:
            m_widget->setCursor(CursorOf(static_cast<std::int16_t>(LOWORD(lParam))));
            *result = 1;
            return true;
        case WM_NCLBUTTONDOWN:
            if (hit == HTCAPTION)
                m_sizeMove.BeginMove(point);
            else if (IsSizingHitCode(hit))
                m_sizeMove.BeginSize(hit, point);
            return true;
        case WM_NCLBUTTONDBLCLK:
            if (hit == HTCAPTION && (m_window->GetStyle() & WS_MAXIMIZEBOX))
                m_window->SendMessage(WM_SYSCOMMAND,
                                      m_window->IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, 0);
            return true;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_MINIMIZE:
                    m_widget->showMinimized();
                    break;
                case SC_MAXIMIZE:
                    m_widget->showMaximized();
                    break;
                case SC_RESTORE:
                    m_widget->showNormal();
                    break;
                case SC_CLOSE:
                    m_window->SendMessage(WM_CLOSE);
                    break;
                default:
                    break;
            }
            return true;
        case WM_NCACTIVATE:
            *result = 1;
            return true;
        case WM_ERASEBKGND: {
            auto* dc = reinterpret_cast<CDC*>(wParam);
            if (dc && m_client)
                dc->FillSolidRect(0, 0, m_client->width(), m_client->height(),
                                  GetSysColor(COLOR_3DFACE));
            *result = 1;
            return true;
        }
        case WM_NCCALCSIZE:
        case WM_NCPAINT:
        case WM_NCMOUSEMOVE:
        case WM_NCMOUSELEAVE:
        case WM_NCLBUTTONUP:
        case WM_GETMINMAXINFO:
        case WM_ENTERSIZEMOVE:
        case WM_EXITSIZEMOVE:
            return true;
        default:
            return false;
    }
}

}  // namespace Ux
