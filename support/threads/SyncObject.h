#pragma once

#include "support/NonCopyable.h"

namespace Ux {

// A wait without a time limit.
inline constexpr unsigned long INFINITE = 0xFFFFFFFF;

// Something a thread can take and give back. Each kind holds its own primitive, so the base
// carries none. Every kind waits in a cancellation point, so that CThread's forced stop ends a
// body blocked in a Lock.
class CSyncObject : public NonCopyable {
public:
    ~CSyncObject() override = default;

    // True when the object was taken within the time; false when the time ran out.
    virtual bool Lock(unsigned long milliseconds = INFINITE) = 0;
    virtual bool Unlock() = 0;
};

}  // namespace Ux
