/*
 * Carries termination signals from a signal handler to the Qt event loop through a pipe. The
 * handler sets a global flag and writes the signal number as one byte; a socket notifier on the
 * read end then has readSignal pass it to the callback. The pipe must exist before the handlers
 * are installed and outlast them.
 */
#include "platform/system/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What the signal handler may touch: lock-free atomics only.
std::atomic<int> g_writeEnd{-1};
std::atomic<bool> g_requested{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Only async-signal-safe work here: a flag, and the signal number through the pipe.
void writeSignalNumber(int signal) {
    // write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    g_requested.store(true);
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd.load(), &number, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : m_onSignal(std::move(onSignal)) {
    g_requested = false;
    int ends[2] = {-1, -1};
    // Without a pipe no handler is installed, so the signals keep their earlier effect. O_NONBLOCK
    // keeps the handler from hanging on a full pipe and lets readSignal stop at an empty one.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd.reset(ends[0]);
    m_writeEnd.reset(ends[1]);
    g_writeEnd = m_writeEnd.get();
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd.get(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this,
                     &TerminationSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = &writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // The handlers go first; the pipe closes only afterwards, when the members are destroyed.
    for (int signal : kSignals)
        ::signal(signal, SIG_DFL);
    g_writeEnd = -1;
    g_requested = false;
}

bool TerminationSignals::requested() {
    return g_requested.load();
}

void TerminationSignals::readSignal() {
    unsigned char number = 0;
    while (::read(m_readEnd.get(), &number, 1) == 1) {
        if (m_onSignal)
            m_onSignal(number);
    }
}

}  // namespace platform
