#include "ui/wnd/SubclassWnd.h"

#include <QWidget>
#include <algorithm>

#include "ui/wnd/CurrentMessage.h"
#include "ui/wnd/MessageEvent.h"
#include "ui/wnd/SubclassWndMap.h"
#include "ui/wnd/Wnd.h"

namespace Ux {

// One subclasser's place among the widget's event filters. Whichever of a window's filters Qt
// asks first hands the message to the chain's head, which passes it on with CallDefault.
class SubclassFilter : public QObject {
public:
    SubclassFilter(CSubclassWnd* owner, QWidget* window) : QObject(window), m_owner(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        MessageEvent* message = MessageEvent::From(event);
        if (!message || !m_owner)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        CSubclassWndMap& map = CSubclassWndMap::Instance();
        CSubclassWnd* head = map.Lookup(window);
        if (!head)
            return false;
        // Nothing of this object is used past this point: a handler may detach it.
        const CurrentMessageScope scope(
            {window, message->message, message->wParam, message->lParam});
        if (message->message == WM_NCDESTROY) {
            map.DetachAll(window);
            message->result =
                CallWindowProc(window, message->message, message->wParam, message->lParam);
        } else {
            message->result =
                head->HandleMessage(message->message, message->wParam, message->lParam);
        }
        return true;
    }

private:
    CSubclassWnd* m_owner;
};

CSubclassWnd::CSubclassWnd() = default;

CSubclassWnd::~CSubclassWnd() {
    Subclass(nullptr);
}

bool CSubclassWnd::SubclassCWnd(CWnd* window) {
    return Subclass(window ? window->GetWidget() : nullptr);
}

bool CSubclassWnd::Subclass(QWidget* window) {
    CSubclassWndMap& map = CSubclassWndMap::Instance();
    if (m_window) {
        CSubclassWnd* head = map.Lookup(m_window);
        if (head == this) {
            if (m_next)
                map.SetHead(m_window, m_next);
            else
                map.Remove(m_window);
        } else {
            for (CSubclassWnd* link = head; link; link = link->m_next) {
                if (link->m_next == this) {
                    link->m_next = m_next;
                    break;
                }
            }
        }
        if (m_filter) {
            m_window->removeEventFilter(m_filter);
            delete m_filter.data();
        }
        m_window = nullptr;
        m_next = nullptr;
    }
    if (!window)
        return true;
    m_next = map.Lookup(window);
    map.SetHead(window, this);
    m_window = window;
    m_filter = new SubclassFilter(this, window);
    window->installEventFilter(m_filter);
    return true;
}

LRESULT CSubclassWnd::HandleMessage(UINT, WPARAM, LPARAM) {
    return CallDefault();
}

LRESULT CSubclassWnd::CallDefault() {
    const MSG& current = GetCurrentMessage();
    if (m_next)
        return m_next->HandleMessage(current.message, current.wParam, current.lParam);
    return CallWindowProc(m_window ? m_window : current.hwnd, current.message, current.wParam,
                          current.lParam);
}

int CSubclassWnd::InstalledFilterCount(const QWidget* window) {
    if (!window)
        return 0;
    const QObjectList& children = window->children();
    return static_cast<int>(
        std::count_if(children.begin(), children.end(), [](const QObject* child) {
            return dynamic_cast<const SubclassFilter*>(child) != nullptr;
        }));
}

}  // namespace Ux
