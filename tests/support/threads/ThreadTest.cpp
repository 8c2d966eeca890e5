#include "support/threads/Thread.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/log/Logger.h"
#include "support/threads/AnswerWait.h"
#include "support/threads/AutoLock.h"
#include "support/threads/CriticalSection.h"
#include "support/threads/Event.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

pid_t currentTid() {
    return pid_t(::syscall(SYS_gettid));
}

bool threadAlive(pid_t tid) {
    return QFile::exists(QStringLiteral("/proc/self/task/%1").arg(tid));
}

qsizetype threadCount() {
    return QDir(QStringLiteral("/proc/self/task"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
        .size();
}

// True when the condition holds within two seconds. A joined thread has run its last
// instruction, but the kernel drops its task entry a moment later, so a check right after the
// join can still see it.
bool soon(const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool threadGone(pid_t tid) {
    return soon([tid] { return !threadAlive(tid); });
}

// A thread whose body the test gives; it stops in its own destructor, as owners whose body
// uses their members must.
class BodyThread : public Ux::CThread {
public:
    explicit BodyThread(std::function<void(BodyThread&)> body) : m_body(std::move(body)) {}
    ~BodyThread() override { Stop(); }
    void Run() override { m_body(*this); }

private:
    std::function<void(BodyThread&)> m_body;
};

bool isNull(pthread_t handle) {
    return pthread_equal(handle, pthread_t{}) != 0;
}

// Runs until asked to stop, checking every millisecond.
void untilStopRequested(BodyThread& thread) {
    while (!thread.StopRequested())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

TEST(Thread, StopOfANeverStartedObjectReturnsAtOnce) {
    Ux::CThread thread;
    const auto start = Clock::now();
    thread.Stop();
    thread.Stop();
    EXPECT_LT(secondsSince(start), 0.1);
    EXPECT_TRUE(thread.StopRequested());
}

TEST(Thread, StartTwiceMakesOneThread) {
    std::atomic<int> runs{0};
    Ux::CEvent started(false);
    BodyThread thread([&](BodyThread& self) {
        ++runs;
        started.Unlock();
        untilStopRequested(self);
    });
    const qsizetype before = threadCount();
    EXPECT_FALSE(isNull(thread.Start()));
    ASSERT_TRUE(started.Lock(5000));
    EXPECT_TRUE(isNull(thread.Start()));
    EXPECT_TRUE(isNull(thread.Start(false)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(threadCount(), before + 1);
    EXPECT_FALSE(thread.StopRequested());

    const auto start = Clock::now();
    thread.Stop();
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(soon([&] { return threadCount() == before; })) << threadCount();
}

TEST(Thread, ARunThatEndsAtOnceLetsStopReturnAtOnceAndTheObjectStartsAgain) {
    std::atomic<int> runs{0};
    Ux::CEvent ended(false);
    BodyThread thread([&](BodyThread&) {
        ++runs;
        ended.Unlock();
    });
    ASSERT_FALSE(isNull(thread.Start()));
    ASSERT_TRUE(ended.Lock(5000));
    // The body has returned, but the object counts as running until it is stopped.
    EXPECT_TRUE(isNull(thread.Start()));
    auto start = Clock::now();
    thread.Stop();
    EXPECT_LT(secondsSince(start), 1.0);

    ASSERT_FALSE(isNull(thread.Start()));
    start = Clock::now();
    thread.Stop();
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_EQ(runs.load(), 2);
}

TEST(Thread, AnEntryFunctionRunsInPlaceOfRunWithItsParameterOnTheThreadReturned) {
    struct Call {
        std::atomic<int> calls{0};
        std::atomic<pid_t> tid{0};
        pthread_t self{};
    } call;
    std::atomic<int> runs{0};
    BodyThread thread([&](BodyThread&) { ++runs; });
    const pthread_t handle = thread.Start(
        true,
        [](void* parameter) -> unsigned {
            auto* call = static_cast<Call*>(parameter);
            call->self = pthread_self();
            call->tid = currentTid();
            ++call->calls;
            return 7;
        },
        &call);
    ASSERT_FALSE(isNull(handle));
    thread.Stop();
    EXPECT_EQ(call.calls.load(), 1);
    EXPECT_NE(call.tid.load(), currentTid());
    EXPECT_TRUE(pthread_equal(call.self, handle));
    EXPECT_EQ(runs.load(), 0);
}

TEST(Thread, StopLetsABodyFinishWithinTheWaitAndACooperatingBodyEndsAtOnce) {
    std::atomic<bool> finished{false};
    Ux::CEvent started(false);
    BodyThread slow([&](BodyThread&) {
        started.Unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        finished = true;
    });
    ASSERT_FALSE(isNull(slow.Start()));
    ASSERT_TRUE(started.Lock(5000));
    auto start = Clock::now();
    slow.Stop();
    EXPECT_TRUE(finished.load());
    EXPECT_LT(secondsSince(start), 2.0);

    std::atomic<bool> noticed{false};
    BodyThread cooperating([&](BodyThread& self) {
        untilStopRequested(self);
        noticed = true;
    });
    ASSERT_FALSE(isNull(cooperating.Start()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    start = Clock::now();
    cooperating.Stop();
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_TRUE(noticed.load());
}

namespace {

// Something a body can be stuck in for good, and what must still hold once Stop has ended it.
class Blocker {
public:
    virtual ~Blocker() = default;
    // On the body's thread; returns only if nothing ends the wait.
    virtual void block() = 0;
    // On the test's thread, once the stopped body is gone.
    virtual void checkAfterStop() {}
};

class BlockedInRead : public Blocker {
public:
    BlockedInRead() { EXPECT_EQ(::pipe(m_ends), 0); }
    ~BlockedInRead() override {
        ::close(m_ends[0]);
        ::close(m_ends[1]);
    }
    void block() override {
        std::vector<char> buffer(4096);
        const ssize_t got = ::read(m_ends[0], buffer.data(), buffer.size());
        (void)got;
    }

private:
    int m_ends[2] = {-1, -1};
};

// Another thread holds the section all along, as the dialog's thread might.
class BlockedOnAHeldCriticalSection : public Blocker {
public:
    BlockedOnAHeldCriticalSection() {
        m_holder = std::thread([this] {
            Ux::CAutoLock lock(m_section);
            m_held.Unlock();
            m_release.Lock();
        });
        EXPECT_TRUE(m_held.Lock(5000));
    }
    ~BlockedOnAHeldCriticalSection() override { releaseHolder(); }
    void block() override { Ux::CAutoLock lock(m_section); }
    void checkAfterStop() override {
        // The stopped waiter left no trace: once the holder lets go, another thread gets in.
        releaseHolder();
        EXPECT_TRUE(m_section.Lock());
        EXPECT_TRUE(m_section.Unlock());
    }

private:
    void releaseHolder() {
        m_release.Unlock();
        if (m_holder.joinable())
            m_holder.join();
    }

    Ux::CCriticalSection m_section;
    Ux::CEvent m_held{false};
    Ux::CEvent m_release{false};
    std::thread m_holder;
};

class BlockedOnAnUnsetEvent : public Blocker {
public:
    explicit BlockedOnAnUnsetEvent(unsigned long milliseconds) : m_milliseconds(milliseconds) {}
    void block() override { m_event.Lock(m_milliseconds); }
    void checkAfterStop() override {
        EXPECT_TRUE(m_event.Unlock());
        EXPECT_TRUE(m_event.Lock(0));
    }

private:
    unsigned long m_milliseconds;
    Ux::CEvent m_event{false};
};

// A synchronous call to a thread that never serves it; the call's answer outlives the waiter.
class BlockedWaitingForAnAnswer : public Blocker {
public:
    void block() override {
        Ux::AnswerWait wait;
        m_answer.emplace(wait.answer());
        wait.wait();
    }
    void checkAfterStop() override {
        // The serving thread answers late and lets go of the call; the sanitizer build sees
        // any use of the waiter's memory.
        ASSERT_TRUE(m_answer.has_value());
        m_answer->give(42);
        m_answer.reset();
    }

private:
    std::optional<Ux::Answer> m_answer;
};

// Another thread is in the middle of a line, in an output that waits until the test lets go.
class BlockedOnTheLoggersLock : public Blocker {
public:
    BlockedOnTheLoggersLock() {
        m_logger.AddAppender(std::make_unique<Held>(*this));
        m_writer = std::thread([this] { m_logger.Log(Ux::LOG_INFO, "writer"); });
        EXPECT_TRUE(m_inWrite.Lock(5000));
    }
    ~BlockedOnTheLoggersLock() override { releaseWriter(); }
    void block() override { m_logger.Log(Ux::LOG_INFO, "stopped body"); }
    void checkAfterStop() override {
        releaseWriter();
        m_logger.Log(Ux::LOG_INFO, "after");
        EXPECT_EQ(m_written, (std::vector<std::string>{"writer", "after"}));
    }

private:
    struct TestLogger : Ux::CLogger {};
    struct Held : Ux::CAppender {
        explicit Held(BlockedOnTheLoggersLock& owner) : CAppender(Ux::LOG_DEBUG), m_owner(owner) {}
        void Write(std::int32_t, const QString& message) override {
            m_owner.m_written.push_back(message.toStdString());
            m_owner.m_inWrite.Unlock();
            m_owner.m_release.Lock();
        }
        BlockedOnTheLoggersLock& m_owner;
    };

    void releaseWriter() {
        m_release.Unlock();
        if (m_writer.joinable())
            m_writer.join();
    }

    Ux::CEvent m_inWrite{false};
    Ux::CEvent m_release{false};
    std::vector<std::string> m_written;
    TestLogger m_logger;
    std::thread m_writer;
};

struct StopCase {
    const char* name;
    std::function<std::unique_ptr<Blocker>()> make;
};

void PrintTo(const StopCase& stopCase, std::ostream* out) {
    *out << stopCase.name;
}

class StopOfABlockedBody : public ::testing::TestWithParam<StopCase> {};

struct SetOnDestruction {
    std::atomic<bool>& flag;
    ~SetOnDestruction() { flag = true; }
};

}  // namespace

// The slow tests: the forced stop comes only after the full wait.
TEST_P(StopOfABlockedBody, EndsItByForceAfterTenSecondsAndUnwindsIt) {
    const std::unique_ptr<Blocker> blocker = GetParam().make();
    std::atomic<bool> unwound{false};
    std::atomic<bool> waitReturned{false};
    std::atomic<pid_t> tid{0};
    Ux::CEvent started(false);
    BodyThread thread([&](BodyThread&) {
        SetOnDestruction guard{unwound};
        tid = currentTid();
        started.Unlock();
        blocker->block();
        waitReturned = true;
    });
    ASSERT_FALSE(isNull(thread.Start()));
    ASSERT_TRUE(started.Lock(5000));
    ASSERT_TRUE(threadAlive(tid.load()));

    const auto start = Clock::now();
    thread.Stop();
    const double waited = secondsSince(start);
    RecordProperty("stop_seconds", std::to_string(waited));
    EXPECT_GE(waited, 9.5);
    EXPECT_LE(waited, 10.5);
    EXPECT_TRUE(threadGone(tid.load()));
    EXPECT_FALSE(waitReturned.load());
    EXPECT_TRUE(unwound.load()) << "the body's frames were not unwound";
    blocker->checkAfterStop();
}

INSTANTIATE_TEST_SUITE_P(
    Thread, StopOfABlockedBody,
    ::testing::Values(
        StopCase{"ReadOnAnEmptyPipe", [] { return std::make_unique<BlockedInRead>(); }},
        StopCase{"HeldCriticalSection",
                 [] { return std::make_unique<BlockedOnAHeldCriticalSection>(); }},
        StopCase{"UnsetEvent",
                 [] { return std::make_unique<BlockedOnAnUnsetEvent>(Ux::INFINITE); }},
        StopCase{"UnsetEventWithALongerLimit",
                 [] { return std::make_unique<BlockedOnAnUnsetEvent>(60000); }},
        StopCase{"AnswerNeverGiven", [] { return std::make_unique<BlockedWaitingForAnAnswer>(); }},
        StopCase{"LoggersLock", [] { return std::make_unique<BlockedOnTheLoggersLock>(); }}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A line in the middle of being written when the wait runs out is finished first; the body
// ends at its next cancellation point after the line.
TEST(Thread, AForcedStopLetsALogLineFinish) {
    struct TestLogger : Ux::CLogger {};
    struct Slow : Ux::CAppender {
        Slow() : CAppender(Ux::LOG_DEBUG) {}
        void Write(std::int32_t, const QString&) override {
            inWrite.Unlock();
            // A cancellation point, two seconds beyond the stop's wait.
            Ux::CEvent(false).Lock(12000);
            finished = true;
        }
        Ux::CEvent inWrite{false};
        std::atomic<bool> finished{false};
    };
    TestLogger logger;
    auto slow = std::make_unique<Slow>();
    Slow& output = *slow;
    logger.AddAppender(std::move(slow));
    std::atomic<bool> pastTheLine{false};
    std::atomic<pid_t> tid{0};
    BodyThread thread([&](BodyThread&) {
        tid = currentTid();
        logger.Log(Ux::LOG_INFO, "line");
        std::this_thread::sleep_for(std::chrono::seconds(30));
        pastTheLine = true;
    });
    ASSERT_FALSE(isNull(thread.Start()));
    ASSERT_TRUE(output.inWrite.Lock(5000));

    const auto start = Clock::now();
    thread.Stop();
    const double waited = secondsSince(start);
    EXPECT_TRUE(output.finished.load());
    EXPECT_GE(waited, 11.5);
    EXPECT_LE(waited, 12.5);
    EXPECT_FALSE(pastTheLine.load());
    EXPECT_TRUE(threadGone(tid.load()));
}

TEST(Thread, DestroyingARunningObjectStopsIt) {
    struct Shared {
        Ux::CEvent started{false};
        std::atomic<pid_t> tid{0};
        std::atomic<bool> ended{false};
    } shared;
    // Stops only in the base destructor, so its body touches nothing of its own after start.
    class Plain : public Ux::CThread {
    public:
        explicit Plain(Shared* shared) : m_shared(shared) {}
        void Run() override {
            Shared* shared = m_shared;
            shared->tid = currentTid();
            shared->started.Unlock();
            while (!StopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            shared->ended = true;
        }

    private:
        Shared* m_shared;
    };
    const auto start = Clock::now();
    {
        Plain thread(&shared);
        ASSERT_FALSE(isNull(thread.Start()));
        ASSERT_TRUE(shared.started.Lock(5000));
        EXPECT_TRUE(threadAlive(shared.tid.load()));
    }
    EXPECT_LT(secondsSince(start), 2.0);
    EXPECT_TRUE(shared.ended.load());
    EXPECT_TRUE(threadGone(shared.tid.load()));
}

TEST(CriticalSection, TwoThreadsThroughAutoLockTakeTurns) {
    Ux::CCriticalSection section;
    std::vector<std::string> steps;
    Ux::CEvent firstInside(false);
    std::thread first([&] {
        Ux::CAutoLock lock(section);
        steps.push_back("first in");
        firstInside.Unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        steps.push_back("first out");
    });
    ASSERT_TRUE(firstInside.Lock(5000));
    std::thread second([&] {
        Ux::CAutoLock lock(section);
        steps.push_back("second in");
        steps.push_back("second out");
    });
    first.join();
    second.join();
    EXPECT_EQ(steps,
              (std::vector<std::string>{"first in", "first out", "second in", "second out"}));

    // Many short turns: never two holders at once, no increment lost.
    int inside = 0;
    int overlaps = 0;
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            Ux::CAutoLock lock(section);
            if (++inside != 1)
                ++overlaps;
            ++counter;
            --inside;
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(counter, 40000);
}

TEST(CriticalSection, IsRecursiveForItsHolderAndFreeOnlyAfterTheLastRelease) {
    Ux::CCriticalSection section;
    std::atomic<bool> otherInside{false};
    Ux::CEvent outerHeld(false);
    Ux::CEvent release(false);
    std::thread holder([&] {
        Ux::CAutoLock outer(section);
        { Ux::CAutoLock inner(section); }
        outerHeld.Unlock();
        release.Lock();
    });
    ASSERT_TRUE(outerHeld.Lock(5000));
    std::thread other([&] {
        Ux::CAutoLock lock(section);
        otherInside = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(otherInside.load());
    // Nor can a thread that does not hold it let it go.
    EXPECT_FALSE(section.Unlock());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherInside.load());
    release.Unlock();
    holder.join();
    other.join();
    EXPECT_TRUE(otherInside.load());
}

TEST(Event, IsManualResetAndWakesEveryWaiter) {
    Ux::CEvent unset(false);
    auto start = Clock::now();
    EXPECT_FALSE(unset.Lock(50));
    EXPECT_GE(secondsSince(start), 0.045);

    Ux::CEvent event(false);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event.Lock())
                ++woken;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(woken.load(), 0);
    EXPECT_TRUE(event.Unlock());
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), 3);
    EXPECT_TRUE(event.Lock(0));
    EXPECT_TRUE(event.Lock(0));

    Ux::CEvent set(true);
    EXPECT_TRUE(set.Lock(0));
}
