#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Ux {

// What the notifier's display thread waits on: the end of an animation it asked the window's
// thread for, or its sleep between two looks at the clock. Stop ends every wait at once, so the
// window's thread can end a cycle and join its thread without waiting for the cycle itself.
class DisplaySignal {
public:
    // Display thread. False when stopped.
    bool waitForAnimation(std::uint64_t request) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_lastEnded >= request; });
        return !m_stopped;
    }
    bool sleep(int milliseconds) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [&] { return m_stopped; });
        return !m_stopped;
    }

    // Window's thread.
    void animationEnded(std::uint64_t request) {
        {
            std::lock_guard lock(m_mutex);
            m_lastEnded = std::max(m_lastEnded, request);
        }
        m_changed.notify_all();
    }
    void stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
    }
    // For the next cycle, once the last one's thread has ended.
    void reset() {
        std::lock_guard lock(m_mutex);
        m_stopped = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopped = false;
    std::uint64_t m_lastEnded = 0;
};

}  // namespace Ux
