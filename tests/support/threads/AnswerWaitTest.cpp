#include "support/threads/AnswerWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

TEST(AnswerWait, EndsWithTheFirstResultGivenOnWhicheverThread) {
    Ux::AnswerWait early;
    const Ux::Answer answer = early.answer();
    answer.give(7);
    answer.give(8);
    EXPECT_EQ(early.wait(), 7);
    EXPECT_EQ(early.wait(), 7);

    Ux::AnswerWait late;
    std::thread server([answer = late.answer()] {
        pause(50);
        answer.give(-1);
    });
    const auto start = Clock::now();
    EXPECT_EQ(late.wait(), -1);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(45));
    server.join();
}

TEST(AnswerWait, EndsWithoutAResultOnceEveryAnswerIsGone) {
    Ux::AnswerWait unserved;
    EXPECT_EQ(unserved.wait(), std::nullopt);

    // The wait goes on while any copy lives.
    Ux::AnswerWait dropped;
    std::atomic<int> gone{0};
    std::thread server([&gone, answer = dropped.answer()]() mutable {
        std::optional<Ux::Answer> first(std::move(answer));
        std::optional<Ux::Answer> second(*first);
        pause(30);
        ++gone;
        first.reset();
        pause(30);
        ++gone;
        second.reset();
    });
    EXPECT_EQ(dropped.wait(), std::nullopt);
    EXPECT_EQ(gone.load(), 2);
    server.join();

    // An Answer given another call lets go of its first.
    Ux::AnswerWait replaced;
    Ux::AnswerWait kept;
    Ux::Answer answer = replaced.answer();
    answer = kept.answer();
    EXPECT_EQ(replaced.wait(), std::nullopt);
    answer.give(3);
    EXPECT_EQ(kept.wait(), 3);
}
