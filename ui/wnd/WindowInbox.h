#pragma once

#include <QEvent>

#include "ui/wnd/WinUser.h"

class QWidget;

namespace Ux {

// How messages reach a window from threads other than its own. A window takes them while it
// exists: a send waits for the window's thread to answer, and the window's end answers every
// send still waiting with 0; a send or post to a window that does not exist (or no longer)
// returns at once, without touching the widget, which may be gone. The wait is AnswerWait's, so
// CThread's forced stop ends a sender whose window's thread never answers.
namespace WindowInbox {

// On the window's thread: the window takes messages from other threads from now on, or no more.
void Open(const QWidget* window);
void Close(const QWidget* window);

// From any thread but the window's: 0 at once when the window does not exist.
LRESULT Send(QWidget* window, UINT message, WPARAM wParam, LPARAM lParam);
// False when the window does not exist.
bool Post(QWidget* window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace WindowInbox

// A message sent from another thread, as it arrives on the window's thread.
class SentMessageEvent : public QEvent {
public:
    ~SentMessageEvent() override;

    static SentMessageEvent* From(QEvent* event);
    // Ends the sender's wait; only the first reply counts. An event dropped unanswered replies 0.
    void Reply(LRESULT result);

    const UINT message;
    const WPARAM wParam;
    const LPARAM lParam;

private:
    friend LRESULT WindowInbox::Send(QWidget*, UINT, WPARAM, LPARAM);
    SentMessageEvent(const QWidget* window, quint64 id, UINT message, WPARAM wParam, LPARAM lParam);
    static QEvent::Type Type();

    const QWidget* m_window;
    const quint64 m_id;
};

}  // namespace Ux
