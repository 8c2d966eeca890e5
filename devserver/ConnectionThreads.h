#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace devserver {

// httplib's task queue with a thread for each connection, in place of its pool of one thread per
// core: a client that dawdles holds its own thread only, so the others are answered however many
// dawdle. At most `limit` connections are served at once; then enqueue waits for one to end,
// and new connections wait in the listening socket's backlog.
class ConnectionThreads final : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(size_t limit) : m_limit(limit) {}
    ~ConnectionThreads() override { shutdown(); }

    void enqueue(std::function<void()> task) override;
    // Waits until every connection has ended.
    void shutdown() override;

private:
    const size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_running = 0;
};

}  // namespace devserver
