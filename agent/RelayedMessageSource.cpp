#include "agent/RelayedMessageSource.h"

#include <pthread.h>

#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "agent/AppLog.h"
#include "agent/RelayedMessages.h"
#include "platform/system/TerminationSignals.h"
#include "platform/text/Codec.h"
#include "support/EasyCurl.h"
#include "support/ServiceUrls.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConnectTimeoutSeconds = 10;
constexpr char kThreadName[] = "relayed-msgs";
// Beyond the service's hold: time for the reply to travel, and a bound for a service that
// never ends it.
constexpr int kReplyMarginSeconds = 15;

QString Seconds(std::chrono::milliseconds delay) {
    return QString::number(double(delay.count()) / 1000.0);
}

// A ticket names the session (the worker's generation) and the message's place in it.
quint64 MakeTicket(quint64 generation, quint32 sequence) {
    return (generation << 32) | sequence;
}

}  // namespace

// The thread and what it shares with the owner's thread: the stop request, and the client of
// the request in progress, which a stop cancels.
class CRelayedMessageSource::CWorker {
public:
    CWorker(CRelayedMessageSource& owner, const QString& token, quint64 generation)
        : m_owner(owner),
          m_timing(owner.m_timing),
          m_generation(generation),
          m_baseUrl(ServiceBaseUrl()),
          m_authorization("Authorization: Bearer " + token.toStdString()),
          m_thread([this] { Run(); }) {}

    ~CWorker() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            if (m_current)
                m_current->Cancel();
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Owner's thread: the messages up to that one were shown.
    void Shown(quint32 sequence) {
        {
            const std::lock_guard lock(m_mutex);
            m_shown = std::max(m_shown, sequence);
        }
        m_wake.notify_all();
    }

private:
    // What came of one poll: a batch, or the reason why not (empty when stopping).
    struct COutcome {
        bool usable = false;
        CRelayedMessageBatch batch;
        QString problem;
    };

    void Run() {
        // Named, so that the poll's wake-ups can be told from the rest of the agent's.
        pthread_setname_np(pthread_self(), kThreadName);
        std::string cursor;
        std::chrono::milliseconds retry{0};
        while (!IsStopping()) {
            const Clock::time_point started = Clock::now();
            COutcome outcome = Poll(cursor);
            // A termination signal cancels the transfer before the owner stops this thread:
            // the agent is ending, and that is no problem of the service's to warn about.
            if (IsStopping() || platform::TerminationSignals::requested())
                return;
            Clock::time_point next = started + m_timing.spacing;
            if (outcome.usable) {
                retry = std::chrono::milliseconds(0);
                for (const QString& problem : outcome.batch.problems)
                    LogWarn(QStringLiteral("Relayed messages: ") + problem);
                for (const CRelayedMessage& message : outcome.batch.messages)
                    HandOver(message);
                // The cursor acknowledges the whole reply: not before the member saw it all.
                if (!WaitUntilShown())
                    return;
                cursor = outcome.batch.cursor;
            } else {
                retry = retry.count() == 0 ? m_timing.firstRetry
                                           : std::min(retry * 2, m_timing.lastRetry);
                next = std::max(next, Clock::now() + retry);
                LogWarn(QStringLiteral("Relayed messages: %1; asking again in %2 s")
                            .arg(outcome.problem, Seconds(retry)));
            }
            WaitUntil(next);
        }
    }

    COutcome Poll(const std::string& cursor) {
        COutcome outcome;
        Ux::CEasyCurl curl;
        curl.SetReplyLimit(kRelayedReplyLimit);
        curl.AddHeader(m_authorization);
        curl.AddHeader("Accept: application/json");
        curl.SetConnectTimeout(kConnectTimeoutSeconds);
        curl.SetTimeoutMilliseconds((m_timing.waitSeconds + kReplyMarginSeconds) * 1000);
        // Nothing to pump on this thread, and a stop cancels: sleep through the held poll.
        curl.SetPumpInterval((m_timing.waitSeconds + kReplyMarginSeconds) * 1000);
        if (!Publish(&curl))
            return outcome;
        const int status =
            curl.Get(platform::toAnsi(RelayedMessagesUrl(m_baseUrl, cursor, m_timing.waitSeconds)));
        Publish(nullptr);

        // A fresh client keeps status 0 for a transfer that failed, also after its head came.
        if (curl.IsOverLimit()) {
            outcome.problem =
                QStringLiteral("the reply is larger than %1 KiB").arg(kRelayedReplyLimit / 1024);
        } else if (status == 0) {
            outcome.problem = QStringLiteral("no answer from the service (%1)")
                                  .arg(QString::fromStdString(curl.GetErrorText()));
        } else if (status == 401) {
            outcome.problem =
                QStringLiteral("the service does not accept the session's token (401)");
        } else if (!Ux::IsSuccessStatus(status)) {
            outcome.problem = QStringLiteral("the service answered %1").arg(status);
        } else {
            outcome.usable = ParseRelayedMessages(curl.GetBody(), outcome.batch, outcome.problem);
        }
        return outcome;
    }

    void HandOver(const CRelayedMessage& message) {
        LogDebug(QStringLiteral("Relayed message %1 arrived").arg(message.id));
        CRelayedMessageSource* owner = &m_owner;
        const quint64 generation = m_generation;
        const quint32 sequence = ++m_handedOver;
        QMetaObject::invokeMethod(
            owner,
            [owner, generation, sequence, message] {
                owner->Deliver(generation, sequence, message.id, message.title, message.message,
                               message.link);
            },
            Qt::QueuedConnection);
    }

    // False when a stop came first.
    bool WaitUntilShown() {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_stopping || m_shown >= m_handedOver; });
        return !m_stopping;
    }

    // False when a stop came first: the client is then not used.
    bool Publish(Ux::CEasyCurl* curl) {
        const std::lock_guard lock(m_mutex);
        m_current = curl;
        return !m_stopping;
    }

    bool IsStopping() {
        const std::lock_guard lock(m_mutex);
        return m_stopping;
    }

    void WaitUntil(Clock::time_point until) {
        std::unique_lock lock(m_mutex);
        m_wake.wait_until(lock, until, [this] { return m_stopping; });
    }

    CRelayedMessageSource& m_owner;
    const CTiming m_timing;
    const quint64 m_generation;
    const QString m_baseUrl;
    const std::string m_authorization;  // the whole header line, token included
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    Ux::CEasyCurl* m_current = nullptr;
    quint32 m_handedOver = 0;  // the worker's alone
    quint32 m_shown = 0;
    std::thread m_thread;  // last: it runs on everything above
};

CRelayedMessageSource::CRelayedMessageSource(QObject* parent)
    : CRelayedMessageSource(CTiming(), parent) {}

CRelayedMessageSource::CRelayedMessageSource(const CTiming& timing, QObject* parent)
    : QObject(parent), m_timing(timing) {}

CRelayedMessageSource::~CRelayedMessageSource() {
    Stop();
}

bool CRelayedMessageSource::Start(const QString& token) {
    Q_ASSERT(QThread::currentThread() == thread());
    Stop();
    if (!IsUsableBearerToken(token)) {
        LogWarn(QStringLiteral(
            "Relayed messages: the session has no token that can be sent; none are asked for"));
        return false;
    }
    m_worker = std::make_unique<CWorker>(*this, token, ++m_generation);
    return true;
}

void CRelayedMessageSource::Stop() {
    m_worker.reset();
    ++m_generation;
}

void CRelayedMessageSource::MessageShown(quint64 ticket) {
    if (ticket >> 32 == m_generation && m_worker)
        m_worker->Shown(quint32(ticket));
}

void CRelayedMessageSource::Deliver(quint64 generation, quint32 sequence, int id,
                                    const QString& title, const QString& message,
                                    const QString& link) {
    if (generation == m_generation && m_worker)
        emit MessageArrived(id, title, message, link, MakeTicket(generation, sequence));
}
