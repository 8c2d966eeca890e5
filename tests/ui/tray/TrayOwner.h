#pragma once

#include <QWidget>
#include <vector>

#include "ui/tray/NotificationArea.h"
#include "ui/tray/SystemTray.h"
#include "ui/wnd/Wnd.h"

// What the agent's main dialog does with the tray: receives its notifications, and answers a
// relayed "TaskbarCreated" with ReAddTrayIcon. It notes every message that reaches it.
class TrayOwner : public QWidget, public Ux::CWnd {
public:
    struct Received {
        Ux::UINT message;
        Ux::WPARAM wParam;
        Ux::LPARAM lParam;
    };

    explicit TrayOwner(CSystemTray* tray = nullptr) : CWnd(this), m_tray(tray) { SetExists(true); }

    std::vector<Received> received;

    // The mouse messages that arrived as tray notifications.
    std::vector<Ux::LPARAM> Notifications() const {
        std::vector<Ux::LPARAM> mouse;
        for (const Received& message : received)
            if (message.message == CSystemTray::WM_TRAY_NOTIFY)
                mouse.push_back(message.lParam);
        return mouse;
    }
    int Count(Ux::UINT message) const {
        int count = 0;
        for (const Received& received : received)
            count += received.message == message;
        return count;
    }

protected:
    Ux::LRESULT WindowProc(Ux::UINT message, Ux::WPARAM wParam, Ux::LPARAM lParam) override {
        received.push_back({message, wParam, lParam});
        if (m_tray && message == Ux::TaskbarCreatedMessage())
            m_tray->ReAddTrayIcon();
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    CSystemTray* m_tray;
};
