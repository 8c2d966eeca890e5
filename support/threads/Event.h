#pragma once

#include <condition_variable>
#include <mutex>

#include "support/threads/SyncObject.h"

namespace Ux {

// A manual-reset event: once set, it lets every waiter through until it is destroyed.
class CEvent : public CSyncObject {
public:
    explicit CEvent(bool initialState);
    ~CEvent() override = default;

    // Waits until the event is set; true when it was set within the time. A condition wait, a
    // cancellation point, so that CThread's forced stop ends a body waiting here.
    bool Lock(unsigned long milliseconds = INFINITE) override;
    // Sets the event.
    bool Unlock() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_signalled;
    bool m_set;
};

}  // namespace Ux
