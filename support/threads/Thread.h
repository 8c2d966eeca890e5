#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "support/NonCopyable.h"
#include "support/threads/Event.h"

namespace Ux {

// Runs Run (or a given entry function) on a thread of its own; Stop waits up to ten seconds
// for it and then stops it by force.
//
// The forced stop is a deferred pthread cancellation followed by a join, so when Stop returns
// the body has really ended and its owner may release what the body used. The body's C++
// frames unwind on the way out (their destructors run, so what they own is freed, and a
// CAutoLock gives its lock back); state held by C code on the body's stack stays as it was.
// Cancellation acts only at a cancellation point: a blocking read, poll, sleep, write, ...,
// and every wait of our own primitives (CCriticalSection, CEvent, AnswerWait). A body that
// never reaches one keeps Stop waiting, which is chosen over returning while it still runs. A
// body ends sooner and cleanly when it checks StopRequested(); code that must not be cut short
// runs inside a Ux::CNoCancel, and no catch (...) in the body may swallow the unwinding
// without rethrowing it.
//
// A derived class whose Run uses its own members calls Stop in its own destructor: by the
// time this base destructor stops the thread, those members are gone.
class CThread : public NonCopyable {
public:
    using EntryFunction = unsigned (*)(void* parameter);

    // How long Stop lets the body finish on its own.
    static constexpr unsigned long kStopWaitMilliseconds = 10000;

    CThread() = default;
    ~CThread() override;

    // Starts a thread on entry(parameter), or on Run when no entry is given; does nothing
    // while a thread is running. initialState was the first state of a pause gate; nothing
    // pauses a thread in this system, so it has no effect. Returns the new thread's handle, or
    // a null handle (pthread_t{}) when this call started none.
    virtual pthread_t Start(bool initialState = true, EntryFunction entry = nullptr,
                            void* parameter = nullptr);
    virtual void Stop();
    // The thread body; this one does nothing.
    virtual void Run() {}

    // True once Stop has begun (and while no thread runs): a cooperating body ends then.
    bool StopRequested() const { return m_stopped.load() == 1; }

private:
    static void* threadMain(void* self);

    std::atomic<std::int32_t> m_stopped{1};
    pthread_t m_handle{};
    bool m_hasThread = false;
    EntryFunction m_entry = nullptr;
    void* m_parameter = nullptr;
    // Set when the body returns; Stop's bounded wait is on this rather than on the thread.
    std::unique_ptr<CEvent> m_finished;
};

}  // namespace Ux
