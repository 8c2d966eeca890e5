#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "support/NonCopyable.h"

namespace Ux {

class Answer;

namespace detail {
struct AnswerState;
}

// The wait of a thread that hands a call to another thread and needs its result, as a
// synchronous send does. The sending thread keeps the AnswerWait and hands an Answer to the
// thread that serves the call; that thread gives the result through the Answer.
//
// wait() is a cancellation point: CThread's forced stop ends a body waiting here by unwinding
// its frames, also when no answer ever comes. The Answer shares the state with the wait, so the
// serving thread may answer (or drop its Answer) at any time, also after the waiter is gone.
// The serving thread never waits here itself: a call to one's own thread is served directly.
class AnswerWait : public NonCopyable {
public:
    AnswerWait();
    ~AnswerWait() override;

    // The serving side's half. Copies share it; once every Answer taken is gone without a
    // result given, the wait ends without one (the call will never be served).
    Answer answer() const;

    // Waits for the result given first. Without a result when no Answer exists any more.
    std::optional<std::intptr_t> wait();

private:
    std::shared_ptr<detail::AnswerState> m_state;
};

// The serving side of an AnswerWait.
class Answer {
public:
    Answer(const Answer& other);
    Answer(Answer&& other) noexcept;
    Answer& operator=(Answer other) noexcept;
    ~Answer();

    // Ends the wait with this result; the first result given counts, later ones are ignored.
    void give(std::intptr_t result) const;

private:
    friend class AnswerWait;
    explicit Answer(std::shared_ptr<detail::AnswerState> state);
    void release();

    std::shared_ptr<detail::AnswerState> m_state;
};

}  // namespace Ux
