#pragma once

#include "ui/wnd/WinUser.h"

class QWidget;

namespace Ux {

// The message being handled on this thread, as a handler that wants default processing of
// "the current message" reads it.
struct MSG {
    QWidget* hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The record of this thread; all zero outside a handler.
const MSG& GetCurrentMessage();

// Makes a message the current one for the scope of its delivery; the one before comes back
// when the scope ends, so nested sends leave the outer record whole.
class CurrentMessageScope {
public:
    explicit CurrentMessageScope(const MSG& message);
    ~CurrentMessageScope();
    CurrentMessageScope(const CurrentMessageScope&) = delete;
    CurrentMessageScope& operator=(const CurrentMessageScope&) = delete;

private:
    MSG m_saved;
};

}  // namespace Ux
