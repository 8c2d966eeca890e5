#include "support/threads/Thread.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace Ux {

namespace {

// A forced stop unwinds the body's frames behind AddressSanitizer's back, so their poisoned
// red zones stay on the stack below the entry's frame, where the sanitizer's own end of the
// thread then trips over them. Clears them as the entry's frame is left.
struct UnwoundFramesCleaner {
    ~UnwoundFramesCleaner() {
#if defined(__SANITIZE_ADDRESS__)
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0)
            return;
        void* low = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
            const char* here = static_cast<const char*>(__builtin_frame_address(0));
            __asan_unpoison_memory_region(low, size_t(here - static_cast<const char*>(low)));
        }
        pthread_attr_destroy(&attributes);
#endif
    }
};

}  // namespace

CThread::~CThread() {
    if (m_stopped.load() == 0)
        Stop();
}

pthread_t CThread::Start(bool initialState, EntryFunction entry, void* parameter) {
    (void)initialState;
    if (m_stopped.load() == 0)
        return pthread_t{};
    m_stopped.exchange(0);
    m_finished = std::make_unique<CEvent>(false);
    m_entry = entry;
    m_parameter = parameter;
    // A thread that cannot be made leaves the object "running" without a thread; Stop then
    // only resets it.
    m_hasThread = pthread_create(&m_handle, nullptr, &CThread::threadMain, this) == 0;
    return m_hasThread ? m_handle : pthread_t{};
}

void CThread::Stop() {
    if (m_stopped.exchange(1) == 1)
        return;
    if (m_hasThread) {
        if (!m_finished->Lock(kStopWaitMilliseconds))
            pthread_cancel(m_handle);
        pthread_join(m_handle, nullptr);
        m_hasThread = false;
    }
    m_finished.reset();
}

void* CThread::threadMain(void* self) {
    auto* thread = static_cast<CThread*>(self);
    const UnwoundFramesCleaner cleaner;
    if (thread->m_entry)
        thread->m_entry(thread->m_parameter);
    else
        thread->Run();
    // Not reached when the thread is cancelled; Stop joins it then anyway.
    thread->m_finished->Unlock();
    return nullptr;
}

}  // namespace Ux
