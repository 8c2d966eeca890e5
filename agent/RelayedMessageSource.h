#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

// The source of the popups: once started with the session's token, it asks the service for the
// messages relayed to the member (agent/RelayedMessages.h) on a worker thread with an HTTP client
// of its own, so the user interface never waits for the service. Each new message comes out as
// MessageArrived on the thread that owns this object, with a ticket that the owner hands back
// to MessageShown once the member has seen it. The cursor that acknowledges a reply's messages
// to the service is sent only when all of them were shown: until then the worker asks no more,
// so a message that reached an agent which ended before showing it comes again.
//
// A reply that cannot be used (no answer, an error status, 401, too large, not the JSON it
// should be) is left aside with a WARN line, and asked for again after a pause that doubles from
// one second to one minute, and starts over after a reply that could be used. The token is sent
// as the bearer credential only, never logged.
class CRelayedMessageSource : public QObject {
    Q_OBJECT

public:
    // How the polls are spaced; the defaults are the agent's, tests shorten them.
    struct CTiming {
        std::chrono::milliseconds firstRetry{1000};
        std::chrono::milliseconds lastRetry{60000};
        // Between the starts of two polls, also when the service answers at once.
        std::chrono::milliseconds spacing{1000};
        int waitSeconds = 25;  // what the service may hold a poll for
    };

    explicit CRelayedMessageSource(QObject* parent = nullptr);
    explicit CRelayedMessageSource(const CTiming& timing, QObject* parent = nullptr);
    ~CRelayedMessageSource() override;

    // Starts asking with `token` (a running worker is stopped first), from the first message the
    // service holds for the member. False, with a WARN line, for a token that cannot be sent.
    bool Start(const QString& token);
    // Ends the worker within a second, also in the middle of a request; a message that it has
    // received but not yet handed over is dropped.
    void Stop();
    bool IsRunning() const { return m_worker != nullptr; }

    // The message of that ticket is on the screen. Tickets of a session that ended are ignored.
    void MessageShown(quint64 ticket);

signals:
    // On the owner's thread: a message to show, whose id a click on it confirms.
    void MessageArrived(int id, const QString& title, const QString& message, const QString& link,
                        quint64 ticket);

private:
    class CWorker;
    friend class CWorker;

    void Deliver(quint64 generation, quint32 sequence, int id, const QString& title,
                 const QString& message, const QString& link);

    const CTiming m_timing;
    quint64 m_generation = 0;  // of the running worker; what an earlier one sent is dropped
    std::unique_ptr<CWorker> m_worker;
};
