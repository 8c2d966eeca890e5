// The relayed messages' way to the one notifier, on the offscreen platform: each waits for the
// one before it to go, stays its whole time, and is told as shown only once it has come in.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QWidget>

#include "agent/PopupQueue.h"
#include "tests/common/EventWait.h"
#include "ui/notifier/TaskbarNotifier.h"

namespace {

using testenv::pumpEvents;
using testenv::waitUntil;

constexpr int kDisplayTime = 600;

class PopupQueueTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_notifier.CreateNotifierWindow(&m_owner));
        m_notifier.SetAnimationStyle(Ux::CTaskbarNotifier::ANIMATION_SLIDE);
        m_notifier.SetDisplayTime(kDisplayTime);
        m_clock.start();
        QObject::connect(&m_notifier, &Ux::CTaskbarNotifier::PopupShown, [this](quint64) {
            m_shownTitles.append(m_notifier.GetTitle());
            m_shownIds.push_back(m_queue.CurrentId());
            m_shownAt.push_back(m_clock.elapsed());
        });
        QObject::connect(&m_notifier, &Ux::CTaskbarNotifier::PopupGone,
                         [this](quint64) { m_goneAt.push_back(m_clock.elapsed()); });
        QObject::connect(&m_queue, &CPopupQueue::Shown,
                         [this](quint64 ticket) { m_tickets.push_back(ticket); });
    }

    static CPopupQueue::CEntry Entry(int id) {
        return {id, QStringLiteral("title %1").arg(id), QStringLiteral("message"), QString(),
                quint64(100 + id)};
    }

    QWidget m_owner;
    Ux::CTaskbarNotifier m_notifier;
    CPopupQueue m_queue{m_notifier, QStringLiteral("Message")};
    QElapsedTimer m_clock;
    QStringList m_shownTitles;
    std::vector<int> m_shownIds;
    std::vector<qint64> m_shownAt;
    std::vector<qint64> m_goneAt;
    std::vector<quint64> m_tickets;
};

}  // namespace

TEST_F(PopupQueueTest, MessagesShowOneAfterAnotherEachItsWholeTime) {
    for (const int id : {1, 2, 3})
        m_queue.Push(Entry(id));
    EXPECT_EQ(m_queue.Waiting(), 2u) << "the first is on its way to the screen";
    ASSERT_TRUE(waitUntil([&] { return m_shownTitles.size() == 1; }));
    // One more while the first shows: it waits for those before it.
    m_queue.Push(Entry(4));
    ASSERT_TRUE(waitUntil([&] { return m_goneAt.size() == 4; }, 15000));

    EXPECT_EQ(m_shownTitles, (QStringList{"title 1", "title 2", "title 3", "title 4"}));
    EXPECT_EQ(m_shownIds, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(m_tickets, (std::vector<quint64>{101, 102, 103, 104}));
    for (size_t i = 0; i < m_goneAt.size(); ++i) {
        // Its time runs from the start of its slide in, 200 ms before it is told shown.
        EXPECT_GE(m_goneAt[i] - m_shownAt[i], kDisplayTime - 200) << "popup " << i + 1;
        if (i + 1 < m_shownAt.size()) {
            EXPECT_GT(m_shownAt[i + 1], m_goneAt[i]) << "not on top of the one before";
        }
    }
    EXPECT_EQ(m_queue.CurrentId(), 0) << "none on the screen";
}

TEST_F(PopupQueueTest, ClearDropsTheWaitingOnesAndLeavesTheOneOnTheScreen) {
    for (const int id : {1, 2, 3})
        m_queue.Push(Entry(id));
    ASSERT_TRUE(waitUntil([&] { return m_shownTitles.size() == 1; }));
    m_queue.Clear();
    EXPECT_EQ(m_queue.Waiting(), 0u);
    EXPECT_EQ(m_queue.CurrentId(), 1);
    ASSERT_TRUE(waitUntil([&] { return m_goneAt.size() == 1; }, 5000));
    pumpEvents(1500);
    EXPECT_EQ(m_shownTitles, QStringList{"title 1"});
    EXPECT_EQ(m_tickets, std::vector<quint64>{101});

    // The next one shows at once again.
    m_queue.Push(Entry(5));
    ASSERT_TRUE(waitUntil([&] { return m_shownTitles.size() == 2; }));
    EXPECT_EQ(m_shownTitles.back(), QStringLiteral("title 5"));
}
