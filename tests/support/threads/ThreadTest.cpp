#include "support/threads/Thread.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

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

// The one slow test: the forced stop comes only after the full wait.
TEST(Thread, ABodyBlockedInAReadIsStoppedByForceAfterTenSecondsAndUnwinds) {
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipeEnds), 0);
    struct Guard {
        std::atomic<bool>* destroyed;
        ~Guard() { *destroyed = true; }
    };
    std::atomic<bool> guardDestroyed{false};
    std::atomic<bool> readReturned{false};
    std::atomic<pid_t> tid{0};
    Ux::CEvent started(false);
    BodyThread thread([&](BodyThread&) {
        Guard guard{&guardDestroyed};
        std::vector<char> buffer(4096);
        tid = currentTid();
        started.Unlock();
        // No data ever comes: the read blocks until the thread is cancelled.
        const ssize_t got = ::read(pipeEnds[0], buffer.data(), buffer.size());
        (void)got;
        readReturned = true;
    });
    ASSERT_FALSE(isNull(thread.Start()));
    ASSERT_TRUE(started.Lock(5000));
    ASSERT_TRUE(threadAlive(tid.load()));

    const auto start = Clock::now();
    thread.Stop();
    const double waited = secondsSince(start);
    EXPECT_GE(waited, 9.5);
    EXPECT_LE(waited, 10.5);
    EXPECT_TRUE(threadGone(tid.load()));
    EXPECT_FALSE(readReturned.load());
    EXPECT_TRUE(guardDestroyed.load()) << "the body's frames were not unwound";
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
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
