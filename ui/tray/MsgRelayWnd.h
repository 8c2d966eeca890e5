#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "platform/ipc/IpcEndpoint.h"
#include "ui/wnd/Wnd.h"

namespace Ux {

class NotificationArea;

// The process's hidden top-level window that receives the desktop's broadcast and session
// messages on behalf of a window that never shows itself, and posts a chosen set of them on to
// it. What reaches it:
// - messages broadcast by other processes of the user (its endpoint, class "CMsgRelayWnd"),
//   such as a second start's "_WM_REG_SINGLEINSTANCE_";
// - "TaskbarCreated" when a tray host appears (it is a top-level window of the process);
// - WM_QUERYENDSESSION when the session manager asks the application to commit its data, and
//   WM_ENDSESSION (wParam TRUE) when it tells the application to quit, or when EndSession is
//   called (the program's answer to the termination signals a desktop sends at log-out).
//
// A message is relayed when relaying is on, a target other than the relay window is set and
// the number is in the list: it is posted to the target with its parameters, and the relay
// window answers with the post's result. Everything else gets default processing (a
// WM_QUERYENDSESSION lets the session end).
//
// There is one relay window, made by the first HideFromTaskbar and destroyed with the tray
// icon; the relay switch, target and list belong to the process and outlive it.
class CMsgRelayWnd : public QWidget, public CWnd {
    Q_OBJECT

public:
    ~CMsgRelayWnd() override;

    // Makes the window a child of the relay window, creating the relay window on first use.
    static bool HideFromTaskbar(QWidget* window);
    // The relay window, nullptr when there is none.
    static CMsgRelayWnd* GetRelayWnd();
    // Windows made its children stay, without a parent.
    static void DestroyRelayWnd();

    static void EnableRelay(bool enable);
    static void SetRelayTarget(QWidget* target);
    // Kept without duplicates, in the order of adding.
    static void AddRelayMessage(UINT message);
    static std::vector<UINT> GetRelayMessages();

    // The session ends: WM_QUERYENDSESSION, then WM_ENDSESSION with wParam TRUE, to the relay
    // window when there is one.
    static void EndSession();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMsgRelayWnd();

    platform::IpcEndpoint m_endpoint;
    std::shared_ptr<NotificationArea> m_area;
};

}  // namespace Ux
