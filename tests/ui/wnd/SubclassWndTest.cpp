// The subclass chain: event filters on one widget that see its messages before it does.

#include <gtest/gtest.h>

#include <array>

#include "tests/ui/wnd/MessageLog.h"
#include "ui/wnd/SubclassWndMap.h"

namespace {

using namespace Ux;

TEST(SubclassChain, DetachingInAnyOrderKeepsTheRestOfTheChainInOrder) {
    const struct {
        int detached;
        QStringList remaining;
    } cases[] = {
        {0, {"c", "b", "window"}},  // the first attached, at the chain's end
        {1, {"c", "a", "window"}},  // the middle
        {2, {"b", "a", "window"}},  // the head
    };
    for (const auto& test : cases) {
        MessageLog log;
        LoggingWindow window(log);
        std::array<LoggingSubclass, 3> links{LoggingSubclass(log, "a"), LoggingSubclass(log, "b"),
                                             LoggingSubclass(log, "c")};
        for (LoggingSubclass& link : links)
            link.Subclass(&window);
        links[test.detached].Subclass(nullptr);
        EXPECT_FALSE(links[test.detached].IsSubclassed());
        window.SendMessage(LoggingWindow::kPing);
        EXPECT_EQ(log.of(LoggingWindow::kPing), test.remaining) << "detached " << test.detached;
        EXPECT_EQ(CSubclassWnd::InstalledFilterCount(&window), 2);
    }
    EXPECT_EQ(CSubclassWndMap::Instance().GetCount(), 0);
}

TEST(SubclassChain, TheLastDetachLeavesNoMapEntryAndNoFilter) {
    MessageLog log;
    LoggingWindow window(log);
    {
        LoggingSubclass only(log, "only");
        only.Subclass(&window);
        EXPECT_EQ(CSubclassWndMap::Instance().Lookup(&window), &only);
        EXPECT_EQ(CSubclassWnd::InstalledFilterCount(&window), 1);
    }
    EXPECT_EQ(CSubclassWndMap::Instance().Lookup(&window), nullptr);
    EXPECT_EQ(CSubclassWnd::InstalledFilterCount(&window), 0);
    window.SendMessage(LoggingWindow::kPing);
    EXPECT_EQ(log.of(LoggingWindow::kPing), QStringList{"window"});
}

TEST(SubclassChain, WindowEndDetachesEveryoneAndStillReachesTheWindow) {
    MessageLog log;
    LoggingWindow window(log);
    LoggingSubclass first(log, "first");
    LoggingSubclass second(log, "second");
    first.Subclass(&window);
    second.Subclass(&window);

    window.SendMessage(WM_NCDESTROY);
    EXPECT_FALSE(first.IsSubclassed());
    EXPECT_FALSE(second.IsSubclassed());
    EXPECT_EQ(CSubclassWndMap::Instance().GetCount(), 0);
    EXPECT_EQ(CSubclassWnd::InstalledFilterCount(&window), 0);
    // The subclassers did not handle it; the window's own procedure did.
    EXPECT_EQ(log.of(WM_NCDESTROY), QStringList{"default"});
}

TEST(SubclassChain, DeletedWidgetDetachesEveryone) {
    MessageLog log;
    LoggingSubclass first(log, "first");
    LoggingSubclass second(log, "second");
    {
        QWidget widget;
        first.Subclass(&widget);
        second.Subclass(&widget);
    }
    EXPECT_FALSE(first.IsSubclassed());
    EXPECT_FALSE(second.IsSubclassed());
    EXPECT_EQ(CSubclassWndMap::Instance().GetCount(), 0);
}

TEST(SubclassChain, SubclassingAnotherWindowLeavesTheFirst) {
    MessageLog log;
    LoggingWindow one(log);
    LoggingWindow two(log);
    LoggingSubclass link(log, "link");
    link.Subclass(&one);
    link.Subclass(&two);
    EXPECT_EQ(CSubclassWnd::InstalledFilterCount(&one), 0);
    EXPECT_EQ(CSubclassWnd::InstalledFilterCount(&two), 1);
    one.SendMessage(LoggingWindow::kPing);
    two.SendMessage(LoggingWindow::kPing);
    EXPECT_EQ(log.of(LoggingWindow::kPing), (QStringList{"window", "link", "window"}));
    link.Subclass(nullptr);
}

}  // namespace
