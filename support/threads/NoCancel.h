#pragma once

#include <pthread.h>

#include "support/NonCopyable.h"

namespace Ux {

// Keeps the calling thread from being cancelled while it lives, so that a forced stop
// (CThread::Stop's last resort) cannot start unwinding inside code that must not be cut short
// or that runs where no exception may pass, such as a destructor doing I/O. A cancel that
// arrives meanwhile acts at the next cancellation point after the scope ends.
class CNoCancel : public NonCopyable {
public:
    CNoCancel() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &m_previous); }
    ~CNoCancel() override {
        int ignored = 0;
        pthread_setcancelstate(m_previous, &ignored);
    }

private:
    int m_previous = PTHREAD_CANCEL_ENABLE;
};

}  // namespace Ux
