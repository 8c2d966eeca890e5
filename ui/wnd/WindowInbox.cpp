/*
 * Carries messages from other threads to a window's thread through one mutex-guarded table of open
 * windows. A send files an Answer under a fresh id, posts an event with that id and waits outside
 * the lock. Whoever takes the Answer out of the table gives it, so a reply, the event's
 * destruction and the window's end cannot answer one send twice.
 */
#include "ui/wnd/WindowInbox.h"

#include <QCoreApplication>
#include <QWidget>
#include <map>
#include <mutex>
#include <unordered_map>

#include "support/threads/AnswerWait.h"
#include "support/threads/NoCancel.h"
#include "ui/wnd/MessageEvent.h"

namespace Ux {

namespace {

// The windows that exist, each with the answers its senders wait for, by send.
struct Inboxes {
    std::mutex mutex;
    std::unordered_map<const QWidget*, std::map<quint64, Answer>> open;
    // Counts up across windows, so a late event for an ended window cannot take the answer of a
    // newer window at the same address.
    quint64 lastId = 0;
};

Inboxes& inboxes() {
    // Never destroyed: a worker may still send while static objects go at exit.
    static Inboxes* const all = new Inboxes;
    return *all;
}

// The answer of one send, taken out of its window's inbox; none when the window ended first.
std::optional<Answer> TakeAnswer(const QWidget* window, quint64 id) {
    Inboxes& all = inboxes();
    const std::lock_guard lock(all.mutex);
    const auto inbox = all.open.find(window);
    if (inbox == all.open.end())
        return std::nullopt;
    const auto waiting = inbox->second.find(id);
    if (waiting == inbox->second.end())
        return std::nullopt;
    Answer answer = std::move(waiting->second);
    inbox->second.erase(waiting);
    return answer;
}

}  // namespace

void WindowInbox::Open(const QWidget* window) {
    Inboxes& all = inboxes();
    const std::lock_guard lock(all.mutex);
    // An inbox that is already open keeps its waiting answers.
    all.open.try_emplace(window);
}

void WindowInbox::Close(const QWidget* window) {
    std::map<quint64, Answer> waiting;
    {
        Inboxes& all = inboxes();
        const std::lock_guard lock(all.mutex);
        const auto inbox = all.open.find(window);
        if (inbox == all.open.end())
            return;
        // Taken out under the lock but given after it is released, so no sender wakes while the
        // mutex is held.
        waiting = std::move(inbox->second);
        all.open.erase(inbox);
    }
    for (const auto& [id, answer] : waiting)
        answer.give(0);
}

LRESULT WindowInbox::Send(QWidget* window, UINT message, WPARAM wParam, LPARAM lParam) {
    AnswerWait wait;
    {
        // Qt's queue and our table stay whole: a forced stop waits for the wait below.
        const CNoCancel noCancel;
        Inboxes& all = inboxes();
        // Held until the event is posted: the window's end needs this mutex in Close, so the
        // widget cannot go in between.
        const std::lock_guard lock(all.mutex);
        const auto inbox = all.open.find(window);
        if (inbox == all.open.end())
            return 0;
        const quint64 id = ++all.lastId;
        inbox->second.emplace(id, wait.answer());
        QCoreApplication::postEvent(window,
                                    new SentMessageEvent(window, id, message, wParam, lParam));
    }
    // A wait that ends without a value also returns 0.
    return wait.wait().value_or(0);
}

bool WindowInbox::Post(QWidget* window, UINT message, WPARAM wParam, LPARAM lParam) {
    const CNoCancel noCancel;
    Inboxes& all = inboxes();
    const std::lock_guard lock(all.mutex);
    if (!all.open.contains(window))
        return false;
    QCoreApplication::postEvent(window, new MessageEvent(message, wParam, lParam));
    return true;
}

SentMessageEvent::SentMessageEvent(const QWidget* window, quint64 id, UINT message, WPARAM wParam,
                                   LPARAM lParam)
    : QEvent(Type()),
      message(message),
      wParam(wParam),
      lParam(lParam),
      m_window(window),
      m_id(id) {}

// After a handled message the answer is already taken, and this reply does nothing.
SentMessageEvent::~SentMessageEvent() {
    Reply(0);
}

QEvent::Type SentMessageEvent::Type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

SentMessageEvent* SentMessageEvent::From(QEvent* event) {
    return event && event->type() == Type() ? static_cast<SentMessageEvent*>(event) : nullptr;
}

void SentMessageEvent::Reply(LRESULT result) {
    if (const std::optional<Answer> answer = TakeAnswer(m_window, m_id))
        answer->give(result);
}

}  // namespace Ux
