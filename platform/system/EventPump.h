#pragma once

namespace platform {

// Runs every event already waiting for the calling thread (timers that are due, posted events,
// window-system input) and returns without waiting for more. A thread without a Qt event
// dispatcher has nothing to run. This is the one place where blocking code lets the user
// interface of its thread breathe.
void processPendingEvents();

}  // namespace platform
