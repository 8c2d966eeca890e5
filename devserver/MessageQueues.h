#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "devserver/Outbox.h"

namespace devserver {

// The members' queues of relayed messages, and the polls that wait on them.
//
// A reply carries a cursor; the next poll hands it back, which acknowledges every message of
// that reply, so each message is delivered once. A cursor is "<run>-<sequence>": the run is
// drawn at start, so a cursor of an earlier run acknowledges nothing and the member's pending
// messages all come. A poll that finds nothing waits for a message up to its wait time; such
// waits hold a connection thread, so at most kHeldLimit wait at once, and each one ends early
// when its client leaves or the server stops.
class MessageQueues {
public:
    static constexpr size_t kHeldLimit = 32;
    static constexpr std::chrono::seconds kLongestWait{25};
    static constexpr size_t kMostPerReply = 20;

    explicit MessageQueues(const Outbox& outbox);

    struct Answer {
        int status = 200;
        std::string body;  // JSON
    };
    // The member's messages after `cursor` (empty for a new session). `clientLeft` is asked
    // while the poll waits.
    Answer poll(const std::string& mobile, const std::string& cursor, std::chrono::seconds wait,
                const std::function<bool()>& clientLeft);

    // Takes in what the outbox holds and wakes the polls waiting for it.
    void takeIn();
    // Ends every wait now and every later one at once.
    void stop();
    // The polls waiting now.
    size_t heldPolls() const;

private:
    struct Queued {
        uint64_t sequence;
        RelayedMessage message;
    };
    using Lock = std::unique_lock<std::mutex>;

    bool hasPending(const std::string& mobile) const;
    void waitForMessage(Lock& lock, const std::string& mobile, std::chrono::seconds wait,
                        const std::function<bool()>& clientLeft);
    std::string reply(const std::string& mobile, uint64_t acknowledged) const;

    const Outbox& m_outbox;
    const std::string m_run;
    std::mutex m_takeMutex;  // one take at a time, so messages queue in the outbox's order
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::deque<Queued>> m_queues;
    uint64_t m_lastSequence = 0;
    size_t m_held = 0;
    bool m_stopped = false;
};

}  // namespace devserver
