#include "support/threads/AnswerWait.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace Ux {

namespace detail {

struct AnswerState {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::intptr_t> result;
    int answers = 0;
};

}  // namespace detail

AnswerWait::AnswerWait() : m_state(std::make_shared<detail::AnswerState>()) {}

AnswerWait::~AnswerWait() = default;

Answer AnswerWait::answer() const {
    return Answer(m_state);
}

std::optional<std::intptr_t> AnswerWait::wait() {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    // A condition wait, which a cancellation ends; a mutex or futex wait would not.
    m_state->changed.wait(lock, [this] { return m_state->result || m_state->answers == 0; });
    return m_state->result;
}

Answer::Answer(std::shared_ptr<detail::AnswerState> state) : m_state(std::move(state)) {
    if (!m_state)
        return;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    ++m_state->answers;
}

Answer::Answer(const Answer& other) : Answer(other.m_state) {}

Answer::Answer(Answer&& other) noexcept : m_state(std::move(other.m_state)) {}

Answer& Answer::operator=(Answer other) noexcept {
    release();
    m_state = std::move(other.m_state);
    return *this;
}

Answer::~Answer() {
    release();
}

void Answer::give(std::intptr_t result) const {
    if (!m_state)
        return;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->result) {
        m_state->result = result;
        m_state->changed.notify_all();
    }
}

void Answer::release() {
    if (!m_state)
        return;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (--m_state->answers == 0)
            m_state->changed.notify_all();
    }
    m_state.reset();
}

}  // namespace Ux
