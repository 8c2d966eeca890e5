#pragma once

#include <functional>

namespace testenv {

// Runs the calling thread's events until done() holds or the time is up; true when it held.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
// Runs the calling thread's events for a while (sleeps when there is no application).
void pumpEvents(int milliseconds);

}  // namespace testenv
