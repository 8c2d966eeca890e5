#pragma once

#include <QEvent>

#include "ui/wnd/WinUser.h"

namespace Ux {

// A numbered window message as a Qt event, so that sending it runs through the application's
// filters (the hooks) and the widget's filters (the subclass chain) before the window's own
// message table, as a message reaches a window procedure.
class MessageEvent : public QEvent {
public:
    MessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(Type()), message(message), wParam(wParam), lParam(lParam) {}

    static QEvent::Type Type() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    static MessageEvent* From(QEvent* event) {
        return event && event->type() == Type() ? static_cast<MessageEvent*>(event) : nullptr;
    }

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
};

}  // namespace Ux
