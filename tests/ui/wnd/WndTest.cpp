// Numbered messages, message tables and timers of toolkit windows.

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/ipc/AtomTable.h"
#include "support/threads/Thread.h"
#include "tests/common/EventWait.h"
#include "tests/ui/wnd/MessageLog.h"

namespace {

using namespace Ux;
using testenv::waitUntil;

UINT TestRegisteredMessage() {
    static const UINT number = platform::registerWindowMessage(QStringLiteral("_WM_TEST_TABLE_"));
    return number;
}

// A window class whose table chains to LoggingWindow's: commands by id and code, and a
// registered message.
class CommandWindow : public LoggingWindow {
public:
    using LoggingWindow::LoggingWindow;
    QStringList handled;

    void OnExit() { handled << QStringLiteral("exit"); }
    void OnMobileChanged() { handled << QStringLiteral("mobile changed"); }
    LRESULT OnRegistered(WPARAM, LPARAM) {
        handled << QStringLiteral("registered");
        return 7;
    }
    // Overrides the base table's entry for kPing.
    LRESULT OnPingAgain(WPARAM, LPARAM) {
        handled << QStringLiteral("ping here");
        return 1;
    }

protected:
    const WndMessageMap* GetMessageMap() const override {
        static const WndMessageMap map(
            LoggingWindow::GetMessageMap(),
            {
                OnCommand(50002, &CommandWindow::OnExit),
                OnNotify(EN_CHANGE, 1001, &CommandWindow::OnMobileChanged),
                OnRegisteredMessage(&TestRegisteredMessage, &CommandWindow::OnRegistered),
                OnMessage(kPing, &CommandWindow::OnPingAgain),
            });
        return &map;
    }
};

TEST(WindowMessages, SentMessagePassesHookThenSubclassesLastAttachedFirstThenTheTable) {
    MessageLog log;
    LoggingWindow window(log);
    LoggingHook hook(log);
    LoggingSubclass first(log, QStringLiteral("first"), 1);
    LoggingSubclass second(log, QStringLiteral("second"), 100);
    first.Subclass(&window);
    second.Subclass(&window);

    EXPECT_EQ(window.SendMessage(LoggingWindow::kPing, 4), 40 + 1 + 100);
    EXPECT_EQ(log.of(LoggingWindow::kPing), (QStringList{"hook", "second", "first", "window"}));

    log.entries.clear();
    window.SendMessage(LoggingWindow::kOther);
    EXPECT_EQ(log.of(LoggingWindow::kOther), (QStringList{"hook", "second", "first", "default"}));
}

TEST(WindowMessages, PostedMessageArrivesLaterByTheSameWay) {
    MessageLog log;
    LoggingWindow window(log);
    LoggingHook hook(log);
    LoggingSubclass subclass(log, QStringLiteral("sub"));
    subclass.Subclass(&window);

    EXPECT_TRUE(window.PostMessage(LoggingWindow::kPing, 1));
    EXPECT_TRUE(log.entries.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !log.of(LoggingWindow::kPing).isEmpty(); }));
    testenv::pumpEvents(20);
    EXPECT_EQ(log.of(LoggingWindow::kPing), (QStringList{"hook", "sub", "window"}));
}

TEST(WindowMessages, TableOfTheClassComesBeforeItsBasesAndCommandsMatchIdAndCode) {
    MessageLog log;
    CommandWindow window(log);
    const struct {
        UINT message;
        WPARAM wParam;
        QStringList handled;
        QStringList defaulted;
    } cases[] = {
        {WM_COMMAND, MAKEWPARAM(50002, BN_CLICKED), {"exit"}, {}},
        {WM_COMMAND, MAKEWPARAM(1001, EN_CHANGE), {"mobile changed"}, {}},
        // The same id with another code is not the edit box's change.
        {WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), {}, {"default"}},
        {WM_COMMAND, MAKEWPARAM(50003, BN_CLICKED), {}, {"default"}},
        {TestRegisteredMessage(), 0, {"registered"}, {}},
        {LoggingWindow::kPing, 0, {"ping here"}, {}},
    };
    for (const auto& sent : cases) {
        window.handled.clear();
        log.entries.clear();
        window.SendMessage(sent.message, sent.wParam);
        EXPECT_EQ(window.handled, sent.handled) << sent.message << " " << sent.wParam;
        EXPECT_EQ(log.of(sent.message), sent.defaulted) << sent.message << " " << sent.wParam;
    }
    EXPECT_EQ(window.SendMessage(TestRegisteredMessage()), 7);
}

TEST(WindowMessages, TimersArriveByIdUntilKilled) {
    MessageLog log;
    LoggingWindow window(log);
    EXPECT_EQ(window.SetTimer(0, 10), 0u);
    EXPECT_EQ(window.SetTimer(7, 60000), 7u);
    // The same id again replaces the timer's period.
    EXPECT_EQ(window.SetTimer(7, 10), 7u);
    EXPECT_EQ(window.SetTimer(9, 10), 9u);
    ASSERT_TRUE(waitUntil([&] {
        return std::count(window.timers.begin(), window.timers.end(), 7u) >= 2 &&
               std::count(window.timers.begin(), window.timers.end(), 9u) >= 2;
    }));
    EXPECT_TRUE(window.KillTimer(7));
    EXPECT_FALSE(window.KillTimer(7));
    testenv::pumpEvents(20);
    window.timers.clear();
    testenv::pumpEvents(100);
    EXPECT_EQ(std::count(window.timers.begin(), window.timers.end(), 7u), 0);
    EXPECT_GE(std::count(window.timers.begin(), window.timers.end(), 9u), 2);
}

TEST(WindowMessages, SendFromAnotherThreadRunsOnTheWindowsThreadAndWaitsForTheAnswer) {
    MessageLog log;
    LoggingWindow window(log);
    LoggingHook hook(log);
    std::atomic<LRESULT> answer{-1};
    std::thread sender([&] { answer = window.SendMessage(LoggingWindow::kPing, 5); });
    EXPECT_TRUE(waitUntil([&] { return answer.load() != -1; }));
    sender.join();
    EXPECT_EQ(answer.load(), 50);
    // The hook saw it too: the message was sent again on the window's thread.
    EXPECT_EQ(log.of(LoggingWindow::kPing), (QStringList{"hook", "window"}));
}

TEST(WindowMessages, SendFromAnotherThreadToAWindowThatEndsFirstAnswersZero) {
    MessageLog log;
    auto window = std::make_unique<LoggingWindow>(log);
    std::atomic<bool> queued{false};
    std::atomic<LRESULT> answer{-1};
    QWidget* target = window.get();
    std::thread sender([&] {
        queued = true;
        answer = Ux::SendMessage(target, LoggingWindow::kPing, 5);
    });
    while (!queued)
        QThread::msleep(1);
    QThread::msleep(50);
    window.reset();
    sender.join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_TRUE(log.of(LoggingWindow::kPing).isEmpty());
}

// A worker that sends one message and notes how its body ended.
class SendingWorker : public CThread {
public:
    explicit SendingWorker(QWidget* target) : m_target(target) {}
    ~SendingWorker() override { Stop(); }

    void Run() override {
        struct Unwound {
            std::atomic<bool>& left;
            ~Unwound() { left = true; }
        } const guard{left};
        sending = true;
        Ux::SendMessage(m_target, LoggingWindow::kPing, 5);
        answered = true;
    }

    std::atomic<bool> sending{false};
    std::atomic<bool> answered{false};
    std::atomic<bool> left{false};

private:
    QWidget* m_target;
};

TEST(WindowMessages, AWorkerWaitingForAWindowsThreadThatNeverAnswersIsStoppedInTheStopsBound) {
    MessageLog log;
    LoggingWindow window(log);
    SendingWorker worker(&window);
    worker.Start();
    while (!worker.sending)
        QThread::msleep(1);
    QThread::msleep(50);

    // This thread runs no event while it stops the worker: the send is never served.
    const auto start = std::chrono::steady_clock::now();
    worker.Stop();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_NEAR(took.count(), CThread::kStopWaitMilliseconds / 1000.0, 0.5);
    EXPECT_FALSE(worker.answered);
    EXPECT_TRUE(worker.left) << "the body's frames unwound";
}

TEST(WindowMessages, FromAnotherThreadAWindowThatNoLongerExistsAnswersAtOnce) {
    MessageLog log;
    LoggingWindow window(log);
    const auto fromWorker = [&](auto call) {
        auto result = std::async(std::launch::async, call);
        // This thread runs no event meanwhile: only an answer without the window's thread
        // comes back.
        EXPECT_EQ(result.wait_for(std::chrono::seconds(2)), std::future_status::ready);
        return result.get();
    };
    EXPECT_TRUE(fromWorker([&] { return window.PostMessage(LoggingWindow::kPing, 1); }));
    window.DestroyWithParent();
    EXPECT_EQ(fromWorker([&] { return window.SendMessage(LoggingWindow::kPing, 2); }), 0);
    EXPECT_FALSE(fromWorker([&] { return Ux::PostMessage(&window, LoggingWindow::kPing, 3); }));
    testenv::pumpEvents(50);
    // Only the post made while the window existed arrived.
    EXPECT_EQ(log.of(LoggingWindow::kPing), QStringList{QStringLiteral("window")});
}

}  // namespace
