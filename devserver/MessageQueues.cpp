/*
 * Holds messages per mobile and hands them out by long polling. takeIn moves messages from the
 * outbox into the queues and gives each the next sequence number, shared by all mobiles. A poll's
 * cursor names the last sequence its client received; those messages are dropped and the later
 * ones sent, so a message stays queued until a later cursor acknowledges it. m_mutex guards the
 * queues, the counters and the stop flag, and m_changed wakes the waiting polls.
 */
#include "devserver/MessageQueues.h"

#include <charconv>
#include <cstdio>
#include <random>

#include "devserver/JsonText.h"

namespace devserver {

namespace {

// How often a waiting poll looks at the outbox and at its client.
constexpr std::chrono::milliseconds kLookInterval{200};

// The padding to 16 lower-case hex digits matters: parseCursor relies on a fixed length and on
// that alphabet.
std::string newRun() {
    std::random_device random;
    const uint64_t value = (uint64_t(random()) << 32) | random();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string errorJson(const std::string& text) {
    return "{\"error\":" + jsonString(text) + '}';
}

// The sequence that `cursor` acknowledges in run `run`: 0 for none or another run's;
// false for text that is no cursor.
bool parseCursor(const std::string& cursor, const std::string& run, uint64_t& sequence) {
    sequence = 0;
    if (cursor.empty())
        return true;
    const size_t dash = cursor.find('-');
    // The dash is itself no hex digit, so in a good cursor the first such character is the dash;
    // an earlier one means a bad run. A missing dash fails the length test.
    if (dash != run.size() || cursor.find_first_not_of("0123456789abcdef") < dash)
        return false;
    const char* end = cursor.data() + cursor.size();
    uint64_t number = 0;
    const auto [rest, failure] = std::from_chars(cursor.data() + dash + 1, end, number);
    if (failure != std::errc() || rest != end || dash + 1 == cursor.size())
        return false;
    // A well-formed cursor of another run is accepted but acknowledges nothing, because its number
    // belongs to another count.
    if (cursor.compare(0, dash, run) == 0)
        sequence = number;
    return true;
}

}  // namespace

MessageQueues::MessageQueues(const Outbox& outbox) : m_outbox(outbox), m_run(newRun()) {}

void MessageQueues::takeIn() {
    // Held from the take until the messages are queued, so that batches taken by two threads get
    // their sequences in the order they were taken. m_mutex is locked second, and only for the
    // queueing, so reading the outbox does not hold up other polls.
    const std::lock_guard taking(m_takeMutex);
    if (!m_outbox.mayHoldMessages())
        return;
    std::vector<std::string> problems;
    std::vector<RelayedMessage> messages = m_outbox.take(problems);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "miruon-devserver: %s\n", problem.c_str());
    if (messages.empty())
        return;
    const std::lock_guard lock(m_mutex);
    for (RelayedMessage& message : messages) {
        std::deque<Queued>& queue = m_queues[message.mobile];
        queue.push_back({++m_lastSequence, std::move(message)});
    }
    m_changed.notify_all();
}

void MessageQueues::stop() {
    const std::lock_guard lock(m_mutex);
    // Held polls leave their loop and answer with what they have; later polls no longer wait.
    m_stopped = true;
    m_changed.notify_all();
}

size_t MessageQueues::heldPolls() const {
    const std::lock_guard lock(m_mutex);
    return m_held;
}

// The caller must hold m_mutex. Looks up with find, so asking about an unknown mobile adds no
// queue.
bool MessageQueues::hasPending(const std::string& mobile) const {
    const auto found = m_queues.find(mobile);
    return found != m_queues.end() && !found->second.empty();
}

MessageQueues::Answer MessageQueues::poll(const std::string& mobile, const std::string& cursor,
                                          std::chrono::seconds wait,
                                          const std::function<bool()>& clientLeft) {
    // Before the lock, since takeIn locks m_mutex itself.
    takeIn();
    Lock lock(m_mutex);
    uint64_t acknowledged = 0;
    // A number above the last one given out cannot have come from this run.
    if (!parseCursor(cursor, m_run, acknowledged) || acknowledged > m_lastSequence)
        return {400, errorJson("not a cursor of this server")};
    if (const auto found = m_queues.find(mobile); found != m_queues.end()) {
        std::deque<Queued>& queue = found->second;
        // Sequences rise within a queue, so the acknowledged ones are all at its front. With 3, 5
        // and 9 queued, a cursor at 5 drops two and leaves 9.
        while (!queue.empty() && queue.front().sequence <= acknowledged)
            queue.pop_front();
    }
    if (!hasPending(mobile) && wait.count() > 0 && !m_stopped) {
        if (m_held >= kHeldLimit)
            return {503, errorJson("too many polls wait at once; ask again later")};
        waitForMessage(lock, mobile, std::min(wait, kLongestWait), clientLeft);
    }
    return {200, reply(mobile, acknowledged)};
}

// Enters and returns with `lock` held, but releases it in each round, so the queues may have
// changed by the time it returns.
void MessageQueues::waitForMessage(Lock& lock, const std::string& mobile, std::chrono::seconds wait,
                                   const std::function<bool()>& clientLeft) {
    ++m_held;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!m_stopped && !hasPending(mobile) && std::chrono::steady_clock::now() < deadline) {
        // A message queued from the command line shows only in the outbox.
        lock.unlock();
        // Asked without the lock, so that a slow check of one client does not block the others.
        const bool left = clientLeft && clientLeft();
        if (!left)
            takeIn();
        lock.lock();
        if (left)
            break;
        // Wakes early on any change, also one for another mobile, which is why the loop tests its
        // conditions again.
        m_changed.wait_until(lock,
                             std::min(deadline, std::chrono::steady_clock::now() + kLookInterval));
    }
    --m_held;
}

std::string MessageQueues::reply(const std::string& mobile, uint64_t acknowledged) const {
    std::string messages;
    // With nothing to send, the cursor repeats what was acknowledged.
    uint64_t last = acknowledged;
    if (const auto found = m_queues.find(mobile); found != m_queues.end()) {
        size_t count = 0;
        for (const Queued& queued : found->second) {
            // The cursor stops at the last message included, so the rest follow with the next
            // poll.
            if (count++ == kMostPerReply)
                break;
            if (!messages.empty())
                messages += ',';
            messages += replyJson(queued.message);
            last = queued.sequence;
        }
    }
    return "{\"cursor\":" + jsonString(m_run + '-' + std::to_string(last)) + ",\"messages\":[" +
           messages + "]}";
}

}  // namespace devserver
