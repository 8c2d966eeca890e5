// The relay window: which messages it passes on to its target, its one window per process, and
// what reaches it from other processes and from the session.

#include <gtest/gtest.h>

#include "platform/ipc/AtomTable.h"
#include "platform/ipc/IpcClient.h"
#include "tests/common/EventWait.h"
#include "tests/ui/tray/TrayOwner.h"
#include "ui/tray/MsgRelayWnd.h"
#include "ui/tray/SystemTray.h"

namespace {

using namespace Ux;
using testenv::pumpEvents;
using testenv::waitUntil;

const QString kRelayClass = QStringLiteral("CMsgRelayWnd");

class MsgRelayWndTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CMsgRelayWnd::HideFromTaskbar(&m_dialog));
        CMsgRelayWnd::SetRelayTarget(&m_dialog);
    }
    void TearDown() override {
        CMsgRelayWnd::EnableRelay(false);
        CMsgRelayWnd::DestroyRelayWnd();
    }

    static LRESULT SendToRelay(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return CMsgRelayWnd::GetRelayWnd()->SendMessage(message, wParam, lParam);
    }

    TrayOwner m_dialog;
};

TEST_F(MsgRelayWndTest, ListedMessagesArePostedOnOnlyOnceRelayingIsOn) {
    constexpr UINT kListed = WM_USER + 700;
    constexpr UINT kUnlisted = WM_USER + 701;
    CMsgRelayWnd::AddRelayMessage(kListed);

    EXPECT_EQ(SendToRelay(kListed, 1, 2), 0);  // default processing
    CMsgRelayWnd::EnableRelay(true);
    EXPECT_EQ(SendToRelay(kListed, 3, 4), 1);  // the post's result
    EXPECT_EQ(SendToRelay(kUnlisted, 5, 6), 0);
    EXPECT_TRUE(m_dialog.received.empty());  // posted, not sent
    pumpEvents(50);
    ASSERT_EQ(m_dialog.received.size(), 1u);
    EXPECT_EQ(m_dialog.received[0].message, kListed);
    EXPECT_EQ(m_dialog.received[0].wParam, 3u);
    EXPECT_EQ(m_dialog.received[0].lParam, 4);

    // Never to itself, and to no target nothing.
    CMsgRelayWnd::SetRelayTarget(CMsgRelayWnd::GetRelayWnd());
    EXPECT_EQ(SendToRelay(kListed), 0);
    CMsgRelayWnd::SetRelayTarget(nullptr);
    EXPECT_EQ(SendToRelay(kListed), 0);
    // An end of session that is not relayed may go ahead.
    EXPECT_EQ(SendToRelay(WM_QUERYENDSESSION), 1);
}

TEST_F(MsgRelayWndTest, AMessageAddedTwiceIsListedOnce) {
    constexpr UINT kFirst = WM_USER + 710;
    constexpr UINT kSecond = WM_USER + 711;
    const std::vector<UINT> before = CMsgRelayWnd::GetRelayMessages();
    CMsgRelayWnd::AddRelayMessage(kFirst);
    CMsgRelayWnd::AddRelayMessage(kSecond);
    CMsgRelayWnd::AddRelayMessage(kFirst);
    std::vector<UINT> expected = before;
    expected.insert(expected.end(), {kFirst, kSecond});
    EXPECT_EQ(CMsgRelayWnd::GetRelayMessages(), expected);

    CMsgRelayWnd::EnableRelay(true);
    SendToRelay(kFirst);
    pumpEvents(50);
    EXPECT_EQ(m_dialog.Count(kFirst), 1);
}

TEST_F(MsgRelayWndTest, OneRelayWindowLivesUntilTheTrayGoes) {
    TrayOwner second;
    TrayOwner third;
    CMsgRelayWnd* relay = CMsgRelayWnd::GetRelayWnd();
    ASSERT_TRUE(CMsgRelayWnd::HideFromTaskbar(&second));
    ASSERT_TRUE(CMsgRelayWnd::HideFromTaskbar(&third));
    EXPECT_EQ(CMsgRelayWnd::GetRelayWnd(), relay);
    EXPECT_EQ(m_dialog.parentWidget(), relay);
    EXPECT_EQ(third.parentWidget(), relay);
    // Other processes see one relay window.
    EXPECT_EQ(platform::findEndpoints(kRelayClass).size(), 1u);

    { CSystemTray tray; }
    EXPECT_EQ(CMsgRelayWnd::GetRelayWnd(), nullptr);
    EXPECT_TRUE(platform::findEndpoints(kRelayClass).empty());
    // The windows it held stay, without a parent.
    EXPECT_EQ(m_dialog.parentWidget(), nullptr);
    EXPECT_TRUE(third.IsWindow());

    ASSERT_TRUE(CMsgRelayWnd::HideFromTaskbar(&m_dialog));
    EXPECT_NE(CMsgRelayWnd::GetRelayWnd(), nullptr);
    EXPECT_EQ(platform::findEndpoints(kRelayClass).size(), 1u);
}

TEST_F(MsgRelayWndTest, ASecondStartsBroadcastReachesTheTarget) {
    const UINT singleInstance =
        platform::registerWindowMessage(QStringLiteral("_WM_REG_SINGLEINSTANCE_"));
    ASSERT_NE(singleInstance, 0u);
    CMsgRelayWnd::AddRelayMessage(singleInstance);
    CMsgRelayWnd::EnableRelay(true);

    // As a second start does it.
    ASSERT_TRUE(platform::postMessage(platform::kBroadcastWindow, singleInstance, 7, 8));
    ASSERT_TRUE(waitUntil([&] { return m_dialog.Count(singleInstance) == 1; }));
    EXPECT_EQ(m_dialog.received.back().wParam, 7u);
    EXPECT_EQ(m_dialog.received.back().lParam, 8);
}

TEST_F(MsgRelayWndTest, TheEndOfTheSessionArrivesAsBothSessionMessages) {
    CMsgRelayWnd::AddRelayMessage(WM_ENDSESSION);
    CMsgRelayWnd::AddRelayMessage(WM_QUERYENDSESSION);
    CMsgRelayWnd::EnableRelay(true);
    CMsgRelayWnd::EndSession();
    pumpEvents(50);
    ASSERT_EQ(m_dialog.received.size(), 2u);
    EXPECT_EQ(m_dialog.received[0].message, WM_QUERYENDSESSION);
    EXPECT_EQ(m_dialog.received[1].message, WM_ENDSESSION);
    EXPECT_EQ(m_dialog.received[1].wParam, 1u);
}

}  // namespace
