#pragma once

#include <QObject>
#include <QString>
#include <deque>

namespace Ux {
class CTaskbarNotifier;
}

// The relayed messages waiting for the one notifier: each is shown in turn, for its whole
// time, once the popup before it has gone. When a popup has come in, its ticket goes back to
// the source (CRelayedMessageSource::MessageShown), so the service learns of it only then.
class CPopupQueue : public QObject {
    Q_OBJECT

public:
    struct CEntry {
        int id = 0;
        QString title;
        QString message;
        QString link;
        quint64 ticket = 0;
    };

    // `look` is the look of TaskbarNotifier.xml the messages are shown in.
    CPopupQueue(Ux::CTaskbarNotifier& notifier, QString look, QObject* parent = nullptr);

    // Shown at once when no popup is on the screen, else after those before it.
    void Push(const CEntry& entry);
    // Drops the waiting ones; the popup on the screen goes its time.
    void Clear();

    // The message of the popup on the screen (its id for the reception report); 0 for none.
    int CurrentId() const { return m_popup ? m_current.id : 0; }
    size_t Waiting() const { return m_waiting.size(); }

signals:
    // The popup of this ticket has come in: the member has it before him.
    void Shown(quint64 ticket);

private:
    void ShowNext();
    void OnPopupShown(quint64 popup);
    void OnPopupGone(quint64 popup);

    Ux::CTaskbarNotifier& m_notifier;
    const QString m_look;
    std::deque<CEntry> m_waiting;
    CEntry m_current;
    quint64 m_popup = 0;  // the notifier's number for the current one; 0 while none shows
};
