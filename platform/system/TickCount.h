#pragma once

#include <QtGlobal>
#include <chrono>

namespace platform {

// GetTickCount: milliseconds on a clock that never jumps, wrapping at 32 bits (every 49.7
// days). Compare ticks only through the two functions below, which stay right across a wrap.
inline quint32 tickCount() {
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Milliseconds from `since` to `now`, for spans shorter than the wrap.
inline quint32 ticksBetween(quint32 since, quint32 now) {
    return now - since;
}

// `now` has not yet reached `deadline`, for deadlines less than 24.8 days away.
inline bool tickBefore(quint32 now, quint32 deadline) {
    return qint32(now - deadline) < 0;
}

}  // namespace platform
