#include "ui/tray/MsgRelayWnd.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <algorithm>

#include "ui/tray/NotificationArea.h"
#include "ui/wnd/WndClass.h"

namespace Ux {

namespace {

const QString kRelayClassName = QStringLiteral("CMsgRelayWnd");

// The relay's state, the process's; used on the user-interface thread only.
struct RelayState {
    bool enabled = false;
    QPointer<QWidget> target;
    std::vector<UINT> messages;
    std::unique_ptr<CMsgRelayWnd> window;
};

RelayState& relayState() {
    static RelayState state;
    return state;
}

}  // namespace

CMsgRelayWnd::CMsgRelayWnd() : CWnd(this), m_endpoint(kRelayClassName) {
    RegisterClass({kRelayClassName, QString(), 0});
    SetClassName(kRelayClassName);
    SetStyles(WS_POPUP, 0);
    SetExists(true);
    m_endpoint.setMessageHandler([this](const platform::IpcMessage& message) -> qint64 {
        return SendMessage(message.message, static_cast<WPARAM>(message.wParam),
                           static_cast<LPARAM>(message.lParam));
    });
    // A top-level window of the process, so a new tray host's "TaskbarCreated" reaches it.
    m_area = NotificationArea::acquire();
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager& manager) {
                    if (SendMessage(WM_QUERYENDSESSION, 0, 0) == 0)
                        manager.cancel();
                });
        application->installEventFilter(this);
    }
}

CMsgRelayWnd::~CMsgRelayWnd() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    // Qt would delete the children with their parent; they are owned elsewhere.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setParent(nullptr, child->windowFlags());
    SendMessage(WM_DESTROY);
    SetExists(false);
}

bool CMsgRelayWnd::HideFromTaskbar(QWidget* window) {
    if (!window)
        return false;
    RelayState& relay = relayState();
    if (!relay.window)
        relay.window.reset(new CMsgRelayWnd);
    window->setParent(relay.window.get(), window->windowFlags() | Qt::Window);
    return true;
}

CMsgRelayWnd* CMsgRelayWnd::GetRelayWnd() {
    return relayState().window.get();
}

void CMsgRelayWnd::DestroyRelayWnd() {
    relayState().window.reset();
}

void CMsgRelayWnd::EnableRelay(bool enable) {
    relayState().enabled = enable;
}

void CMsgRelayWnd::SetRelayTarget(QWidget* target) {
    relayState().target = target;
}

void CMsgRelayWnd::AddRelayMessage(UINT message) {
    std::vector<UINT>& messages = relayState().messages;
    if (std::find(messages.begin(), messages.end(), message) == messages.end())
        messages.push_back(message);
}

std::vector<UINT> CMsgRelayWnd::GetRelayMessages() {
    return relayState().messages;
}

void CMsgRelayWnd::EndSession() {
    if (CMsgRelayWnd* window = GetRelayWnd()) {
        window->SendMessage(WM_QUERYENDSESSION, 0, 0);
        window->SendMessage(WM_ENDSESSION, 1, 0);
    }
}

LRESULT CMsgRelayWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const RelayState& relay = relayState();
    if (relay.enabled && relay.target && relay.target.data() != static_cast<QWidget*>(this) &&
        std::find(relay.messages.begin(), relay.messages.end(), message) != relay.messages.end())
        return Ux::PostMessage(relay.target, message, wParam, lParam) ? 1 : 0;
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CMsgRelayWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // As the system's default: the session may end.
    if (message == WM_QUERYENDSESSION)
        return 1;
    return CWnd::DefWindowProc(message, wParam, lParam);
}

bool CMsgRelayWnd::eventFilter(QObject* watched, QEvent* event) {
    // The window system's quit (the session manager's "die"), not the program's own.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit &&
        event->spontaneous())
        SendMessage(WM_ENDSESSION, 1, 0);
    return false;
}

}  // namespace Ux
