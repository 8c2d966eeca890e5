#pragma once

#include <QWidget>
#include <functional>

#include "ui/notifier/TaskbarNotifier.h"
#include "ui/wnd/Wnd.h"

// The popup's owner: counts the link clicks that reach it, and does what the test asks while
// it answers one (the sender waits meanwhile).
class NotifierOwner : public QWidget, public Ux::CWnd {
public:
    NotifierOwner() : CWnd(this) { SetExists(true); }

    int linkClicks = 0;
    std::function<void()> onLinkClick;

protected:
    const Ux::WndMessageMap* GetMessageMap() const override {
        static const Ux::WndMessageMap map(
            CWnd::GetMessageMap(), {Ux::OnMessage(Ux::CTaskbarNotifier::WM_NOTIFIER_LINK_CLICKED,
                                                  &NotifierOwner::OnLinkClicked)});
        return &map;
    }

private:
    Ux::LRESULT OnLinkClicked(Ux::WPARAM, Ux::LPARAM) {
        ++linkClicks;
        if (onLinkClick)
            onLinkClick();
        return 0;
    }
};
