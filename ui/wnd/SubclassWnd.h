#pragma once

#include <QPointer>

#include "ui/wnd/WinUser.h"

class QObject;
class QWidget;

namespace Ux {

class CWnd;

// Subclassing: an object that sees a window's messages before the window does. Several may
// subclass one window; they form a chain in which the one attached last sees a message first
// and CallDefault passes the message on to the next, and after the last to the window's own
// procedure. Each subclasser is an event filter installed on the window's widget, and the
// process-wide CSubclassWndMap holds each window's chain head.
//
// Detaching in any order keeps the chain whole. When the window ends (WM_NCDESTROY, or its
// widget being deleted), everyone still attached is detached.
class CSubclassWnd {
public:
    CSubclassWnd();
    virtual ~CSubclassWnd();
    CSubclassWnd(const CSubclassWnd&) = delete;
    CSubclassWnd& operator=(const CSubclassWnd&) = delete;

    bool SubclassCWnd(CWnd* window);
    // Attaches to window as the chain's new head, or detaches with nullptr. Returns true.
    virtual bool Subclass(QWidget* window);
    virtual bool IsSubclassed() const { return m_window != nullptr; }

    // The message handler; this one passes the message down the chain.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Default processing of the message being handled.
    virtual LRESULT CallDefault();

    // The filters the subclassers have installed on a window's widget, as the widget holds them.
    static int InstalledFilterCount(const QWidget* window);

protected:
    QWidget* m_window = nullptr;
    CSubclassWnd* m_next = nullptr;

private:
    QPointer<QObject> m_filter;
};

}  // namespace Ux
