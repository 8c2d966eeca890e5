#include "support/threads/Event.h"

#include <chrono>

namespace Ux {

CEvent::CEvent(bool initialState) : m_set(initialState) {}

bool CEvent::Lock(unsigned long milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (milliseconds == INFINITE) {
        m_signalled.wait(lock, [this] { return m_set; });
        return true;
    }
    // A steady clock, so that setting the system time neither shortens nor stretches the wait.
    return m_signalled.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                [this] { return m_set; });
}

bool CEvent::Unlock() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    m_signalled.notify_all();
    return true;
}

}  // namespace Ux
