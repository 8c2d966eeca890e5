#include "devserver/ConnectionThreads.h"

#include <cstdio>
#include <system_error>
#include <thread>

namespace devserver {

void ConnectionThreads::enqueue(std::function<void()> task) {
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_running < m_limit; });
        ++m_running;
    }
    auto run = [this, task = std::move(task)]() mutable {
        task();
        task = nullptr;
        // Notified under the lock, so shutdown() cannot return, and the queue go, before
        // this thread is done with it.
        const std::lock_guard lock(m_mutex);
        --m_running;
        m_changed.notify_all();
    };
    try {
        std::thread(run).detach();
    } catch (const std::system_error& failure) {
        // Out of threads: serve this one connection on the accepting thread.
        std::fprintf(stderr, "miruon-devserver: no thread for a connection: %s\n", failure.what());
        run();
    }
}

void ConnectionThreads::shutdown() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_running == 0; });
}

}  // namespace devserver
