/*
 * Feeds messages to the notifier one at a time: Push and OnPopupGone both lead to ShowNext, which
 * goes on only while m_popup is 0. That number also ties the notifier's signals to the current
 * message.
 */
#include "agent/PopupQueue.h"

#include "ui/notifier/TaskbarNotifier.h"

CPopupQueue::CPopupQueue(Ux::CTaskbarNotifier& notifier, QString look, QObject* parent)
    : QObject(parent), m_notifier(notifier), m_look(std::move(look)) {
    connect(&m_notifier, &Ux::CTaskbarNotifier::PopupShown, this, &CPopupQueue::OnPopupShown);
    connect(&m_notifier, &Ux::CTaskbarNotifier::PopupGone, this, &CPopupQueue::OnPopupGone);
}

void CPopupQueue::Push(const CEntry& entry) {
    m_waiting.push_back(entry);
    if (!m_popup)
        ShowNext();
}

void CPopupQueue::Clear() {
    m_waiting.clear();
}

void CPopupQueue::ShowNext() {
    // A ShowPopup that returns 0 leaves m_popup at 0, so the loop goes straight on to the next
    // message.
    while (!m_popup && !m_waiting.empty()) {
        m_current = std::move(m_waiting.front());
        m_waiting.pop_front();
        // Without its window the notifier shows nothing: the message is left unconfirmed, and
        // the service delivers it again in a later session.
        m_popup = m_notifier.ShowPopup(m_look, m_current.title, m_current.message, m_current.link);
    }
}

void CPopupQueue::OnPopupShown(quint64 popup) {
    if (popup && popup == m_popup)
        emit Shown(m_current.ticket);
}

void CPopupQueue::OnPopupGone(quint64 popup) {
    if (!popup || popup != m_popup)
        return;
    // Must come before ShowNext, which takes nothing while m_popup is set.
    m_popup = 0;
    ShowNext();
}
