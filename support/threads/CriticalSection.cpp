#include "support/threads/CriticalSection.h"

namespace Ux {

bool CCriticalSection::Lock(unsigned long milliseconds) {
    (void)milliseconds;
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_depth > 0 && m_holder == self) {
        ++m_depth;
        return true;
    }
    m_released.wait(lock, [this] { return m_depth == 0; });
    m_holder = self;
    m_depth = 1;
    return true;
}

bool CCriticalSection::Unlock() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_depth == 0 || m_holder != std::this_thread::get_id())
        return false;
    if (--m_depth > 0)
        return true;
    m_holder = std::thread::id();
    // Every waiter, so that no wake-up goes to one that a forced stop is ending meanwhile.
    m_released.notify_all();
    return true;
}

}  // namespace Ux
