#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/Network.h"
#include "platform/net/NetworkWatcher.h"
#include "tests/common/EventWait.h"
#include "tests/common/NetworkNamespace.h"

using platform::NetworkWatcher;
using platform::UniqueFd;

namespace {

void runEventsFor(int milliseconds) {
    testenv::waitUntil([] { return false; }, milliseconds);
}

// Long enough after a burst's last notification for its signal to have come.
constexpr int kSettleMs = 3 * NetworkWatcher::kQuietMs;

// A watcher over one end of a socket pair; the test sends the notifications on the other.
class WatcherOverSocketPair : public testing::Test {
protected:
    void SetUp() override {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        m_sender.reset(ends[1]);
        m_watcher = std::make_unique<NetworkWatcher>(UniqueFd(ends[0]));
        QObject::connect(m_watcher.get(), &NetworkWatcher::changed, [this] { ++m_signals; });
    }

    // Sends `count` notifications as fast as the watcher takes them: the pair holds only a few.
    void send(int count) {
        for (int sent = 0; sent < count;) {
            if (::send(m_sender.get(), "n", 1, MSG_DONTWAIT) == 1)
                ++sent;
            else
                QCoreApplication::processEvents();
        }
    }

    UniqueFd m_sender;
    std::unique_ptr<NetworkWatcher> m_watcher;
    int m_signals = 0;
};

TEST_F(WatcherOverSocketPair, EachBurstIsOneSignalAfterItsLastNotification) {
    const struct {
        const char* what;
        int groups;
        int perGroup;
    } bursts[] = {
        {"one notification", 1, 1},
        {"five hundred in a row", 1, 500},
        {"groups with pauses shorter than the quiet time", 4, 10},
    };
    int expected = 0;
    for (const auto& burst : bursts) {
        for (int group = 0; group < burst.groups; ++group) {
            if (group > 0)
                runEventsFor(NetworkWatcher::kQuietMs / 3);
            send(burst.perGroup);
        }
        // A signal in mid-burst would make the receiver read a state that is still changing.
        EXPECT_EQ(m_signals, expected) << burst.what << ": reported before the burst ended";
        runEventsFor(kSettleMs);
        EXPECT_EQ(m_signals, ++expected) << burst.what;
    }
}

TEST_F(WatcherOverSocketPair, AStreamThatNeverGoesQuietIsStillReported) {
    QElapsedTimer clock;
    clock.start();
    qint64 firstSignalMs = -1;
    QObject::connect(m_watcher.get(), &NetworkWatcher::changed, [&] {
        if (firstSignalMs < 0)
            firstSignalMs = clock.elapsed();
    });
    const int streamMs = 3 * NetworkWatcher::kLongestDelayMs;
    while (clock.elapsed() < streamMs) {
        send(1);
        runEventsFor(NetworkWatcher::kQuietMs / 3);
    }
    ASSERT_GE(m_signals, 2) << "an interface that keeps flapping is reported while it flaps";
    EXPECT_LE(firstSignalMs, NetworkWatcher::kLongestDelayMs + NetworkWatcher::kQuietMs);
    EXPECT_LE(m_signals, streamMs / NetworkWatcher::kLongestDelayMs) << "one per longest delay";
}

TEST_F(WatcherOverSocketPair, AReceiverStillRunningIsNotCalledAgainButOnceAfterItReturns) {
    int calls = 0;
    int depth = 0;
    int deepest = 0;
    QObject::connect(m_watcher.get(), &NetworkWatcher::changed, [&] {
        ++calls;
        deepest = std::max(deepest, ++depth);
        // As a modal message box would: an event loop of its own, while two bursts pass.
        if (calls == 1) {
            for (int burst = 0; burst < 2; ++burst) {
                send(5);
                runEventsFor(kSettleMs);
            }
        }
        --depth;
    });
    send(1);
    testenv::waitUntil([&] { return calls >= 2; }, 5000);
    runEventsFor(kSettleMs);
    EXPECT_EQ(deepest, 1) << "called again from inside its own nested event loop";
    EXPECT_EQ(calls, 2) << "what changed meanwhile is reported once, after the receiver returned";
}

TEST_F(WatcherOverSocketPair, AReceiverMayDestroyTheWatcher) {
    QObject::connect(m_watcher.get(), &NetworkWatcher::changed, [this] { m_watcher.reset(); });
    send(1);
    EXPECT_TRUE(testenv::waitUntil([this] { return !m_watcher; }, 5000));
    runEventsFor(kSettleMs);
}

TEST_F(WatcherOverSocketPair, ASocketThatEndsStopsTheWatcherInsteadOfWakingItForEver) {
    m_sender.reset();
    EXPECT_TRUE(testenv::waitUntil([this] { return !m_watcher->isWatching(); }, 5000));
    EXPECT_FALSE(m_watcher->errorString().isEmpty());
}

TEST(NetworkWatcher, WithoutARouteSocketItIsInertAndSaysWhy) {
    // First one that watches: it also fills UBSan's type cache, whose check would otherwise
    // need a descriptor below.
    EXPECT_TRUE(NetworkWatcher().isWatching());
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<UniqueFd> taken;
    for (UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC)); fd.valid();
         fd.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC))) {
        taken.push_back(std::move(fd));
    }
    auto watcher = std::make_unique<NetworkWatcher>();
    taken.clear();
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_FALSE(watcher->isWatching());
    EXPECT_TRUE(watcher->errorString().contains(QStringLiteral("Too many open files")))
        << watcher->errorString().toStdString();
}

// The kernel's count of notifications it dropped for the watcher's socket, found among the
// calling thread's namespace's netlink sockets by its protocol (route, 0) and groups.
long droppedForTheWatcher() {
    std::ifstream table("/proc/thread-self/net/netlink");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string socket, protocol, port, groups, receiveMemory, sendMemory, dump, locks;
        long drops = 0;
        fields >> socket >> protocol >> port >> groups >> receiveMemory >> sendMemory >> dump >>
            locks >> drops;
        if (protocol == "0" && groups == "00000111")
            return drops;
    }
    return -1;
}

// Inside a network namespace of the test's own, as the agent sees the machine: it asks
// hasNetworkConnection() at each signal.
class WatcherInANamespace : public testing::Test {
protected:
    void SetUp() override {
        m_namespace = std::make_unique<testenv::NetworkNamespace>();
        if (!m_namespace->entered())
            GTEST_SKIP() << m_namespace->refusal();
        ASSERT_FALSE(platform::hasNetworkConnection()) << "a new namespace has only loopback";
        m_watcher = std::make_unique<NetworkWatcher>();
        ASSERT_TRUE(m_watcher->isWatching()) << m_watcher->errorString().toStdString();
        QObject::connect(m_watcher.get(), &NetworkWatcher::changed,
                         [this] { m_seen.push_back(platform::hasNetworkConnection()); });
    }
    void TearDown() override {
        m_watcher.reset();
        m_namespace.reset();
    }

    // Changes the namespace on another thread (it shares the namespace of this one, which made
    // it) while this thread's event loop runs, as the agent's does when the network changes.
    static bool whileEventsRun(bool (*change)(std::string*), std::string* error) {
        std::atomic<bool> done = false;
        bool changed = false;
        std::thread worker([&] {
            changed = change(error);
            done = true;
        });
        testenv::waitUntil([&] { return done.load(); }, 30000);
        worker.join();
        return changed;
    }

    // What the receiver saw at each signal, once `count` signals have come (within 5 s) and
    // the burst has had the time for another.
    std::vector<bool> seenAfter(size_t count) {
        testenv::waitUntil([&] { return m_seen.size() >= count; }, 5000);
        runEventsFor(kSettleMs);
        return m_seen;
    }

    std::unique_ptr<testenv::NetworkNamespace> m_namespace;
    std::unique_ptr<NetworkWatcher> m_watcher;
    std::vector<bool> m_seen;
};

TEST_F(WatcherInANamespace, AnInterfaceComingAndGoingIsOneSignalEachWithTheNewState) {
    std::string error;
    ASSERT_TRUE(whileEventsRun(testenv::bringTestInterfaceUp, &error)) << error;
    EXPECT_EQ(seenAfter(1), std::vector<bool>{true}) << "up with an address";
    ASSERT_TRUE(whileEventsRun(testenv::takeTestInterfaceDown, &error)) << error;
    EXPECT_EQ(seenAfter(2), (std::vector<bool>{true, false})) << "down";
    ASSERT_TRUE(whileEventsRun(testenv::bringTestInterfaceUp, &error)) << error;
    EXPECT_EQ(seenAfter(3), (std::vector<bool>{true, false, true})) << "up again";
}

TEST_F(WatcherInANamespace, AFloodThatOverflowsTheSocketIsOneSignalAndTheWatcherReadsOn) {
    std::string error;
    ASSERT_TRUE(testenv::bringTestInterfaceUp(&error)) << error;
    ASSERT_EQ(seenAfter(1).size(), 1u);

    // Thousands of addresses while the event loop waits: far more than a socket buffer holds.
    std::string flood;
    for (int i = 0; i < 2000; ++i) {
        flood += "address add 10.78." + std::to_string(i / 250) + '.' +
                 std::to_string(i % 250 + 1) + "/32 dev orv0\n";
    }
    const long droppedBefore = droppedForTheWatcher();
    ASSERT_TRUE(testenv::runIpBatch(flood, &error)) << error;
    ASSERT_GT(droppedForTheWatcher(), droppedBefore) << "the flood must overflow the socket";

    EXPECT_EQ(seenAfter(2), (std::vector<bool>{true, true}));
    ASSERT_TRUE(testenv::takeTestInterfaceDown(&error)) << error;
    EXPECT_EQ(seenAfter(3), (std::vector<bool>{true, true, false}));
}

}  // namespace
