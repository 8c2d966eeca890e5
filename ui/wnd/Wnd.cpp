#include "ui/wnd/Wnd.h"

#include <QCoreApplication>
#include <QIcon>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include "ui/wnd/CurrentMessage.h"
#include "ui/wnd/MessageEvent.h"
#include "ui/wnd/NonClientArea.h"
#include "ui/wnd/SystemMetrics.h"
#include "ui/wnd/WindowInbox.h"

namespace Ux {

namespace {

// Plain Qt widgets keep in these properties the id and styles that a CWnd has in fields.
constexpr char kIdProperty[] = "ux_dlgCtrlId";
constexpr char kStyleProperty[] = "ux_style";

// Widgets live on the application's thread; messages from any other come through an inbox.
bool OnWindowsThread() {
    // Without an application object this is false, and sends and posts then take the inbox route.
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

}  // namespace

// The end of every window's chain: the window's own procedure, which the widget's first
// event filter runs, so that filters installed later (subclassers) come before it.
class WindowProcedure : public QObject {
public:
    explicit WindowProcedure(CWnd* window) : m_window(window) {}

    // True ends the delivery of a message event here; other events go on to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (MessageEvent* message = MessageEvent::From(event)) {
            // Default reads the current message, so it has to be set before any handler runs.
            const CurrentMessageScope scope(
                {m_window->m_widget, message->message, message->wParam, message->lParam});
            // Left in the event, where the SendMessage that delivered it reads the result.
            message->result =
                m_window->WindowProc(message->message, message->wParam, message->lParam);
            return true;
        }
        if (SentMessageEvent* sent = SentMessageEvent::From(event)) {
            // Delivered again on this thread, so that hooks and subclassers see it as well; a
            // window that ended since the send answers 0 without handling it.
            sent->Reply(m_window->IsWindow()
                            ? SendMessage(static_cast<QWidget*>(watched), sent->message,
                                          sent->wParam, sent->lParam)
                            : 0);
            return true;
        }
        return false;
    }

private:
    // Not owned; the window owns this filter and so outlives it.
    CWnd* m_window;
};

// A window class has to name its Qt base before CWnd: bases are built in that order and destroyed
// in reverse, so the widget is there for the calls made here and in the destructor.
CWnd::CWnd(QWidget* self) : m_widget(self), m_procedure(std::make_unique<WindowProcedure>(this)) {
    m_widget->installEventFilter(m_procedure.get());
}

CWnd::~CWnd() {
    // Closed first: waiting senders get 0, and other threads can no longer queue anything while
    // the rest is taken down.
    WindowInbox::Close(m_widget);
    KillAllTimers();
    m_widget->removeEventFilter(m_procedure.get());
}

CWnd* CWnd::FromWidget(const QObject* widget) {
    // A cast across the class tree, since CWnd is no QObject: it succeeds when the object is both.
    // Null gives null.
    return dynamic_cast<CWnd*>(const_cast<QObject*>(widget));
}

QString CWnd::GetClassName(int maxCount) const {
    // maxCount includes a terminator: with 5, "Button" gives "Butt", and with 1 the result is
    // empty.
    return maxCount <= 0 ? QString() : m_className.left(maxCount - 1);
}

std::intptr_t CWnd::GetWindowLong(int index) const {
    if (index == GWL_STYLE)
        return m_style;
    if (index == GWL_EXSTYLE)
        return m_exStyle;
    return 0;
}

// An index other than the two styles changes nothing and returns 0. Unlike ModifyStyle, setting
// the same value again still runs SetStyles and so notifies the frame.
std::intptr_t CWnd::SetWindowLong(int index, std::intptr_t value) {
    const std::intptr_t old = GetWindowLong(index);
    if (index == GWL_STYLE)
        SetStyles(static_cast<DWORD>(value), m_exStyle);
    else if (index == GWL_EXSTYLE)
        SetStyles(m_style, static_cast<DWORD>(value));
    return old;
}

bool CWnd::ModifyStyle(DWORD remove, DWORD add) {
    // Removal comes first, so a bit in both masks ends up set: style 6, remove 2, add 3 gives 4 |
    // 3 = 7.
    return ChangeStyles((m_style & ~remove) | add, m_exStyle);
}

bool CWnd::ModifyStyleEx(DWORD remove, DWORD add) {
    return ChangeStyles(m_style, (m_exStyle & ~remove) | add);
}

bool CWnd::ChangeStyles(DWORD style, DWORD exStyle) {
    // Unchanged styles stop here, which spares the frame a needless notification.
    if (style == m_style && exStyle == m_exStyle)
        return false;
    SetStyles(style, exStyle);
    return true;
}

void CWnd::SetExists(bool exists) {
    // Set before the inbox opens, so a message sent from another thread finds the window existing
    // when it is delivered.
    m_exists = exists;
    if (exists)
        WindowInbox::Open(m_widget);
    else
        WindowInbox::Close(m_widget);
}

void CWnd::SubclassDlgControl() {
    // Runs before the window is marked as existing, so for a new control a PostMessage or SetTimer
    // on it in an override fails.
    PreSubclassWindow();
    SetExists(true);
}

void CWnd::DestroyWithParent() {
    // A second call sends no messages again.
    if (!m_exists)
        return;
    SendMessage(WM_DESTROY);
    // Between the two messages, so a timer that a WM_DESTROY handler starts is stopped too. Both
    // messages are handled while the window still counts as existing.
    KillAllTimers();
    SendMessage(WM_NCDESTROY);
    SetExists(false);
}

void CWnd::SetStyles(DWORD style, DWORD exStyle) {
    // Read before the styles are replaced, because the test below needs the old state.
    const bool wasLayered = m_exStyle & WS_EX_LAYERED;
    m_style = style;
    m_exStyle = exStyle;
    // Dropping the layered style has to undo its opacity here, as SetLayeredWindowAttributes
    // refuses a window without that style.
    if (wasLayered && !(m_exStyle & WS_EX_LAYERED) && m_widget->isWindow())
        m_widget->setWindowOpacity(1.0);
    // Told last, so the frame finds the new styles in place.
    if (m_nonClient)
        m_nonClient->StylesChanged();
}

void CWnd::PlaceChild(QWidget* parent, DWORD style, const RECT& rect, int id) {
    // The parent comes first, because the geometry set below is relative to it. Qt hides a widget
    // that gets a new parent, and nothing here shows it again.
    m_widget->setParent(parent);
    SetDlgCtrlID(id);
    SetStyles(style & ~WS_VISIBLE, m_exStyle);
    m_widget->setGeometry(rect.ToQRect());
    m_widget->setEnabled(!(style & WS_DISABLED));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // m_exists is not asked, so on the window's own thread messages also arrive before the window
    // is marked as existing.
    return Ux::SendMessage(m_widget, message, wParam, lParam);
}

bool CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A quick answer for a window that has ended. It may end right after this test; from another
    // thread Post looks again under the inbox's lock.
    if (!m_exists)
        return false;
    return Ux::PostMessage(m_widget, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse) {
    if (id == 0 || !m_exists)
        return 0;
    // A new id gets an empty entry, filled below. A known id keeps its timer and its one
    // connection and is just restarted with the new period.
    std::unique_ptr<QTimer>& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // Sent as a message rather than calling OnTimer, so hooks and subclassers see WM_TIMER as
        // well.
        QObject::connect(timer.get(), &QTimer::timeout, m_widget,
                         [this, id] { SendMessage(WM_TIMER, id, 0); });
    }
    // Windows raises shorter periods to 10 ms.
    timer->start(static_cast<int>(std::max<UINT>(elapse, 10)));
    return id;
}

bool CWnd::KillTimer(UINT_PTR id) {
    // Erasing the entry destroys the QTimer, which stops it. False means that no timer had this
    // id.
    return m_timers.erase(id) > 0;
}

void CWnd::KillAllTimers() {
    m_timers.clear();
}

QWidget* CWnd::GetDlgItem(int id) const {
    const QWidget* parent = GetClientWidget();
    // Direct children of the client widget are searched, and the first match wins. Id 0 also
    // matches a child that was never given an id.
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (Ux::GetDlgCtrlID(child) == id)
            return child;
    }
    return nullptr;
}

CWnd* CWnd::GetParent() const {
    // Plain Qt widgets in between are skipped, so the result may be further up than the direct Qt
    // parent.
    for (QWidget* parent = m_widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (CWnd* window = FromWidget(parent))
            return window;
    }
    return nullptr;
}

// Returns whether the window was visible before the call, not whether the command took effect.
bool CWnd::ShowWindow(int command) {
    const bool wasVisible = m_widget->isVisible();
    WINDOWPOS position;
    position.flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                     (command == SW_HIDE ? SWP_HIDEWINDOW : SWP_SHOWWINDOW);
    // Handlers get a pointer to the structure and can clear the show or hide flag, which is tested
    // below, to keep the window as it is.
    SendMessage(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    if (command == SW_HIDE) {
        if (position.flags & SWP_HIDEWINDOW)
            m_widget->hide();
        return wasVisible;
    }
    if (!(position.flags & SWP_SHOWWINDOW))
        return wasVisible;
    switch (command) {
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            m_widget->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            m_widget->showMaximized();
            break;
        case SW_SHOWNOACTIVATE:
            // The attribute stays on the widget, so a later activating show has to clear it below.
            m_widget->setAttribute(Qt::WA_ShowWithoutActivating);
            m_widget->show();
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            m_widget->showNormal();
            break;
        // Other commands show the window without choosing a minimized, maximized or normal state.
        default:
            m_widget->show();
            break;
    }
    // Child widgets and the commands that must not take the focus are left out of raising and
    // activation.
    if (m_widget->isWindow() && command != SW_SHOWNOACTIVATE && command != SW_MINIMIZE &&
        command != SW_SHOWMINIMIZED) {
        m_widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
        m_widget->raise();
        m_widget->activateWindow();
    }
    return wasVisible;
}

bool CWnd::IsWindowVisible() const {
    return m_widget->isVisible();
}

bool CWnd::IsIconic() const {
    return m_widget->isMinimized();
}

bool CWnd::IsZoomed() const {
    return m_widget->isMaximized();
}

bool CWnd::IsWindowEnabled() const {
    return m_widget->isEnabled();
}

bool CWnd::SetWindowPos(int x, int y, int cx, int cy, UINT flags) {
    WINDOWPOS position{x, y, cx, cy, flags};
    // Handlers may rewrite place, size and flags, so the steps below read the structure and no
    // longer the arguments.
    SendMessage(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    if (!(position.flags & SWP_NOSIZE)) {
        // The size is the outer size; a frame the window manager draws lies outside the widget.
        RECT window;
        GetWindowRect(&window);
        // With an outer size of 816 × 639 around a 800 × 600 widget the frame takes 16 × 39, so a
        // request for 416 × 339 makes the widget 400 × 300. Child and frameless windows have a
        // difference of 0. A request smaller than the frame stops at 0.
        const QSize frame = QSize(window.Width(), window.Height()) - m_widget->size();
        const QSize size(std::max(0, position.cx - frame.width()),
                         std::max(0, position.cy - frame.height()));
        // The non-client area does the resizing itself where there is one.
        if (m_nonClient)
            m_nonClient->Resize(size);
        else
            m_widget->resize(size);
    }
    // Qt's move places the frame of a top-level window, and a child relative to its parent.
    if (!(position.flags & SWP_NOMOVE))
        m_widget->move(position.x, position.y);
    if (m_nonClient && (position.flags & SWP_FRAMECHANGED))
        m_nonClient->FrameChanged();
    // Showing wins when both flags are set.
    if (position.flags & SWP_SHOWWINDOW)
        m_widget->show();
    else if (position.flags & SWP_HIDEWINDOW)
        m_widget->hide();
    return true;
}

void CWnd::GetWindowRect(RECT* rect) const {
    // A frameless window is all the window there is. Qt's frame geometry depends on margins it
    // reads from the window manager's frame, which right after mapping can still be a 1 × 1
    // placeholder.
    if (m_widget->isWindow() && !(m_widget->windowFlags() & Qt::FramelessWindowHint)) {
        *rect = RECT::FromQRect(m_widget->frameGeometry());
        return;
    }
    if (m_widget->isWindow()) {
        *rect = RECT::FromQRect(m_widget->geometry());
        return;
    }
    *rect = RECT::FromQRect(QRect(m_widget->mapToGlobal(QPoint(0, 0)), m_widget->size()));
}

void CWnd::GetClientRect(RECT* rect) const {
    const QWidget* client = GetClientWidget();
    *rect = {0, 0, client->width(), client->height()};
}

QWidget* CWnd::GetClientWidget() const {
    return m_widget;
}

void CWnd::SetWindowText(const QString& text) {
    if (m_widget->isWindow()) {
        m_widget->setWindowTitle(text);
        // A frame the program draws may write the title.
        if (m_nonClient)
            m_nonClient->RedrawFrame();
    } else {
        // A widget class that declares a text property, such as a label or button, gets its setter
        // called; any other stores the value as a dynamic property. GetWindowText reads both the
        // same way.
        m_widget->setProperty("text", text);
    }
}

QString CWnd::GetWindowText() const {
    if (m_widget->isWindow())
        return m_widget->windowTitle();
    return m_widget->property("text").toString();
}

void CWnd::SetFont(const CFont& font) {
    // Kept beside the widget's own font, because GetFont and WM_GETFONT hand out the address of
    // this copy.
    m_font = font;
    m_widget->setFont(font.Font());
}

const CFont* CWnd::GetFont() const {
    // Null until SetFont is called. The pointer leads into this object and must not be used after
    // it.
    return m_font ? &*m_font : nullptr;
}

void CWnd::SetWindowRgn(std::optional<QRegion> region, bool redraw) {
    if (region)
        m_widget->setMask(*region);
    else
        m_widget->clearMask();
    if (redraw)
        m_widget->update();
}

bool CWnd::SetLayeredWindowAttributes(COLORREF, int alpha, DWORD flags) {
    if (!(m_exStyle & WS_EX_LAYERED) || !m_widget->isWindow())
        return false;
    if (flags & LWA_ALPHA)
        m_widget->setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
    return true;
}

void CWnd::RedrawWindow(UINT flags) {
    if ((flags & RDW_FRAME) && m_nonClient)
        m_nonClient->RedrawFrame();
    // repaint paints before it returns and so takes precedence; update just queues a paint event,
    // which Qt may merge with others.
    if (flags & RDW_UPDATENOW)
        m_widget->repaint();
    else if (flags & RDW_INVALIDATE)
        m_widget->update();
}

HICON CWnd::SetIcon(WPARAM kind, HICON icon) {
    // The kind is the index into m_icons, so other values have to be turned away here.
    if (kind != ICON_SMALL && kind != ICON_BIG)
        return nullptr;
    const HICON previous = m_icons[kind];
    // Just the pointer is kept and nothing here deletes it, so the icon has to outlive its use by
    // the window. Null clears this kind.
    m_icons[kind] = icon;
    // The window manager picks the size it shows from the one icon a window has.
    if (m_widget->isWindow()) {
        // The big icon is preferred and the small one stands in for it; with neither, the window
        // gets an empty icon.
        const HICON shown = m_icons[ICON_BIG] ? m_icons[ICON_BIG] : m_icons[ICON_SMALL];
        m_widget->setWindowIcon(shown ? *shown : QIcon());
    }
    return previous;
}

void CWnd::Invalidate() {
    m_widget->update();
}

bool CWnd::TrackMouseEvent(DWORD flags) {
    // Leaving the frame is the one thing tracked here; other requests return false.
    if ((flags & TME_NONCLIENT) && (flags & TME_LEAVE) && m_nonClient) {
        m_nonClient->TrackLeave();
        return true;
    }
    return false;
}

const WndMessageMap* CWnd::GetMessageMap() const {
    // Built on first use and shared by all windows. The null base makes it the end of the chain of
    // tables.
    static const WndMessageMap map(nullptr, {
                                                OnMessage(WM_TIMER, &CWnd::OnWmTimer),
                                                OnMessage(WM_DESTROY, &CWnd::OnWmDestroy),
                                            });
    return &map;
}

LRESULT CWnd::OnWmTimer(WPARAM id, LPARAM) {
    OnTimer(id);
    return 0;
}

LRESULT CWnd::OnWmDestroy(WPARAM, LPARAM) {
    OnDestroy();
    return 0;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // A handled message ends here with the entry's result, even if that is 0.
    if (const WndMessageMap* map = GetMessageMap();
        map && map->Dispatch(*this, message, wParam, lParam, &result))
        return result;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (m_nonClient && m_nonClient->DefWindowProc(message, wParam, lParam, &result))
        return result;
    switch (message) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
        default:
            return 0;
    }
}

LRESULT CWnd::Default() {
    // Uses the message as it was delivered; a handler that wants other parameters has to call
    // DefWindowProc itself.
    const MSG& current = GetCurrentMessage();
    return DefWindowProc(current.message, current.wParam, current.lParam);
}

void CWnd::OnTimer(UINT_PTR) {
    Default();
}

void CWnd::OnDestroy() {
    Default();
}

int GetDlgCtrlID(const QWidget* control) {
    if (!control)
        return 0;
    if (const CWnd* window = CWnd::FromWidget(control))
        return window->GetDlgCtrlID();
    // A widget without the property gives 0, the same as a CWnd whose id was never set.
    return control->property(kIdProperty).toInt();
}

void SetDlgCtrlID(QWidget* control, int id) {
    if (CWnd* window = CWnd::FromWidget(control))
        window->SetDlgCtrlID(id);
    else if (control)
        control->setProperty(kIdProperty, id);
}

DWORD GetWindowStyle(const QWidget* control) {
    if (!control)
        return 0;
    if (const CWnd* window = CWnd::FromWidget(control))
        return window->GetStyle();
    return control->property(kStyleProperty).toUInt();
}

void SetWindowStyle(QWidget* control, DWORD style) {
    // Goes through SetWindowLong, so opacity and frame follow the new style. For a plain widget
    // the number is just stored.
    if (CWnd* window = CWnd::FromWidget(control))
        window->SetWindowLong(GWL_STYLE, static_cast<std::intptr_t>(style));
    else if (control)
        control->setProperty(kStyleProperty, style);
}

LRESULT SendMessage(QWidget* window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window)
        return 0;
    if (!OnWindowsThread())
        return WindowInbox::Send(window, message, wParam, lParam);
    MessageEvent event(message, wParam, lParam);
    // sendEvent returns after the filters have run, so the result is filled in by then. It does
    // not take the event over, which can therefore live on the stack.
    QCoreApplication::sendEvent(window, &event);
    return event.result;
}

bool PostMessage(QWidget* window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window)
        return false;
    if (!OnWindowsThread())
        return WindowInbox::Post(window, message, wParam, lParam);
    // Qt deletes a posted event after delivery, so it has to come from the heap. True means
    // queued, not handled.
    QCoreApplication::postEvent(window, new MessageEvent(message, wParam, lParam));
    return true;
}

LRESULT CallWindowProc(QWidget* window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* target = CWnd::FromWidget(window);
    if (!target)
        return 0;
    // Sets no current message, so Default in a handler reached this way works on whichever message
    // surrounds the call.
    return target->WindowProc(message, wParam, lParam);
}

}  // namespace Ux
