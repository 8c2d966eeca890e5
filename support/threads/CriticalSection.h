#pragma once

#include <mutex>

#include "support/threads/SyncObject.h"

namespace Ux {

// A lock the holding thread may take again; every Lock needs its own Unlock.
class CCriticalSection : public CSyncObject {
public:
    CCriticalSection() = default;
    ~CCriticalSection() override = default;

    // Waits as long as it takes, whatever time is given.
    bool Lock(unsigned long milliseconds = INFINITE) override {
        (void)milliseconds;
        m_mutex.lock();
        return true;
    }
    bool Unlock() override {
        m_mutex.unlock();
        return true;
    }

private:
    std::recursive_mutex m_mutex;
};

}  // namespace Ux
