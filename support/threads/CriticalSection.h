#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/threads/SyncObject.h"

namespace Ux {

// A lock the holding thread may take again; every Lock needs its own Unlock.
//
// The wait for a lock that another thread holds is a condition wait, a cancellation point, so
// that CThread's forced stop ends a body blocked here (a mutex wait is none). The body then
// unwinds without the lock; the holder keeps it.
class CCriticalSection : public CSyncObject {
public:
    CCriticalSection() = default;
    ~CCriticalSection() override = default;

    // Waits as long as it takes, whatever time is given.
    bool Lock(unsigned long milliseconds = INFINITE) override;
    // False, changing nothing, on a thread that does not hold the lock.
    bool Unlock() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::thread::id m_holder;
    unsigned long m_depth = 0;
};

}  // namespace Ux
