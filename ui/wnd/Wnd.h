#pragma once

#include <QPointer>
#include <QRegion>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <optional>

#include "ui/gdi/Font.h"
#include "ui/wnd/MessageMap.h"
#include "ui/wnd/WinUser.h"

class QObject;
class QTimer;
class QWidget;

namespace Ux {

class CWnd;
class NonClientArea;
using WndMessageMap = MessageMap<CWnd>;

// What a Qt widget lacks to be a window of the toolkit: a window class name, a control id,
// window styles, timers by id and numbered messages through a message table. A window class
// derives from a Qt widget class and from CWnd, handing CWnd itself as the widget.
//
// A message sent to the window runs as a Qt event through the application's filters (the
// hooks), then the widget's filters (a subclass chain, last attached first), then the
// window's WindowProc: its message table, and DefWindowProc for what no entry handles.
class CWnd {
public:
    explicit CWnd(QWidget* self);
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The window of a widget; nullptr for a widget that is no toolkit window.
    static CWnd* FromWidget(const QObject* widget);
    QWidget* GetWidget() const { return m_widget; }

    // True while the window exists: from its creation to DestroyWindow. Any thread.
    bool IsWindow() const { return m_exists; }
    // Taking over a dialog's control (a member bound to it) makes this its window, as
    // subclassing the control does: PreSubclassWindow runs, then the window exists.
    void SubclassDlgControl();
    // The end of the parent window ends this child window too: WM_DESTROY and WM_NCDESTROY,
    // its timers stop and it no longer exists. The object stays for a later window.
    void DestroyWithParent();

    QString GetClassName() const { return m_className; }
    // The class name cut to maxCount − 1 characters, as a bounded read of it gives.
    QString GetClassName(int maxCount) const;
    int GetDlgCtrlID() const { return m_id; }
    void SetDlgCtrlID(int id) { m_id = id; }

    DWORD GetStyle() const { return m_style; }
    DWORD GetExStyle() const { return m_exStyle; }
    // GWL_STYLE and GWL_EXSTYLE; the old value is returned.
    std::intptr_t GetWindowLong(int index) const;
    std::intptr_t SetWindowLong(int index, std::intptr_t value);
    bool ModifyStyle(DWORD remove, DWORD add);
    bool ModifyStyleEx(DWORD remove, DWORD add);

    // Delivered now, through the hooks and the subclass chain. From another thread the call
    // is handed to the window's thread and waits for the answer while the window exists
    // (WindowInbox.h); a window that does not exist answers 0 at once.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queued for the window's thread; false when the window does not exist. Any thread.
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // WM_TIMER with wParam id every elapse milliseconds until KillTimer; the same id again
    // restarts it. Returns id, or 0 for id 0. Timers end with the window.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
    bool KillTimer(UINT_PTR id);

    // Children.
    QWidget* GetDlgItem(int id) const;
    CWnd* GetParent() const;

    // Showing and placing.
    bool ShowWindow(int command);
    bool IsWindowVisible() const;
    bool IsIconic() const;
    bool IsZoomed() const;
    bool IsWindowEnabled() const;
    bool SetWindowPos(int x, int y, int cx, int cy, UINT flags);
    // Screen coordinates; a top-level window's rectangle includes its frame.
    void GetWindowRect(RECT* rect) const;
    // 0, 0 and the client area's size.
    void GetClientRect(RECT* rect) const;
    // The widget that is the window's client area: the widget itself but for top-level
    // windows, whose frame may be drawn by the program around it.
    virtual QWidget* GetClientWidget() const;

    // The icon of that kind (ICON_SMALL, ICON_BIG), for the window manager; the previous one
    // is returned.
    HICON SetIcon(WPARAM kind, HICON icon);

    void SetWindowText(const QString& text);
    QString GetWindowText() const;
    // The font the window draws its text with; none until one is set.
    void SetFont(const CFont& font);
    const CFont* GetFont() const;

    // The window's shape in window coordinates; none gives it its whole rectangle back.
    void SetWindowRgn(std::optional<QRegion> region, bool redraw);
    // LWA_ALPHA: the window's opacity, 0 … 255, for a window with WS_EX_LAYERED.
    bool SetLayeredWindowAttributes(COLORREF key, int alpha, DWORD flags);
    // RDW_FRAME repaints the frame, RDW_UPDATENOW at once, RDW_ALLCHILDREN also children.
    void RedrawWindow(UINT flags);
    void Invalidate();
    // TME_NONCLIENT | TME_LEAVE: one WM_NCMOUSELEAVE when the pointer leaves the frame.
    bool TrackMouseEvent(DWORD flags);
    // The frame around the client area of a top-level window; nullptr for other windows.
    NonClientArea* GetNonClientArea() const { return m_nonClient; }

    // A control is about to be taken over by a member object (DDX_Control): its id, styles,
    // text and place are the template's by now.
    virtual void PreSubclassWindow() {}

protected:
    // The table of this window class; a class with a table of its own overrides this and
    // chains its table to its base class's.
    virtual const WndMessageMap* GetMessageMap() const;
    // The table, then DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // What a window does with a message no entry handles.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // DefWindowProc of the message being handled.
    LRESULT Default();

    virtual void OnTimer(UINT_PTR id);
    virtual void OnDestroy();

    // A control made without a template: its parent, id, styles (WS_VISIBLE aside), place in
    // the parent's client coordinates and whether it is enabled.
    void PlaceChild(QWidget* parent, DWORD style, const RECT& rect, int id);

    // Creation and destruction, for the classes that create windows.
    void SetClassName(const QString& name) { m_className = name; }
    void SetStyles(DWORD style, DWORD exStyle);
    // Other threads' messages reach the window only while it exists.
    void SetExists(bool exists);
    void KillAllTimers();
    // Top-level windows whose frame the program may draw get a non-client area.
    void SetNonClientArea(NonClientArea* area) { m_nonClient = area; }

private:
    // False when they are the styles already.
    bool ChangeStyles(DWORD style, DWORD exStyle);
    LRESULT OnWmTimer(WPARAM id, LPARAM);
    LRESULT OnWmDestroy(WPARAM, LPARAM);

    friend class WindowProcedure;
    friend LRESULT CallWindowProc(QWidget*, UINT, WPARAM, LPARAM);

    QWidget* m_widget;
    std::unique_ptr<QObject> m_procedure;
    QString m_className;
    int m_id = 0;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    std::atomic<bool> m_exists{false};
    std::optional<CFont> m_font;
    std::map<UINT_PTR, std::unique_ptr<QTimer>> m_timers;
    NonClientArea* m_nonClient = nullptr;
    HICON m_icons[2] = {};  // ICON_SMALL, ICON_BIG
};

// A control's id and styles, also for plain Qt widgets that a dialog template made.
int GetDlgCtrlID(const QWidget* control);
void SetDlgCtrlID(QWidget* control, int id);
DWORD GetWindowStyle(const QWidget* control);
void SetWindowStyle(QWidget* control, DWORD style);

// SendMessage and PostMessage to any widget; a widget that is no toolkit window answers 0.
// From another thread than the widgets' only a window that exists is reached.
LRESULT SendMessage(QWidget* window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
bool PostMessage(QWidget* window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// The window procedure of a widget, without hooks or subclass chain: the end of the chain.
LRESULT CallWindowProc(QWidget* window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Ux
