// The main window's minimum against the work area it is on (the offscreen screen: 1280 × 720).

#include <gtest/gtest.h>

#include <QScreen>

#include "tests/common/EventWait.h"
#include "viewer/WorkAreaFit.h"
#include "viewer/frmMiruonCAD.h"

namespace {

// Width and height are limited separately, each to the work area less the frame's two margins. For
// 1280 × 720 with margins of 30 and 4 the height is 720 - 34 = 686, while 1272 leaves the width at
// 1000. In the last case 20 - 33 is negative and gives 0.
TEST(WorkAreaFit, TheDesignedMinimumWhereItFitsTheWorkAreaLessTheFrameWhereNot) {
    const QSize designed(1000, 750);
    const struct {
        QSize workArea;
        QMargins frame;
        QSize expected;
    } cases[] = {
        {{1920, 1040}, {1, 30, 1, 1}, {1000, 750}},
        {{1280, 1024}, {}, {1000, 750}},
        // 1280 × 768 with a title bar: 783 would not fit.
        {{1280, 768}, {0, 33, 0, 0}, {1000, 735}},
        {{1280, 720}, {4, 30, 4, 4}, {1000, 686}},
        {{1280, 750}, {}, {1000, 750}},
        {{900, 600}, {}, {900, 600}},
        // Nothing known: the design.
        {{}, {}, {1000, 750}},
        {{1280, 20}, {0, 33, 0, 0}, {1000, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkAreaFit::minimumFor(designed, c.workArea, c.frame), c.expected)
            << c.workArea.width() << "x" << c.workArea.height();
}

TEST(WorkAreaFit, TheMainWindowFitsA1280By720ScreenAndHasNoMinimumWhileMaximised) {
    TfrmMiruonCAD form({}, nullptr);
    const QSize screen = form.screen()->availableGeometry().size();
    // The expected heights below are worked out from 720, so another screen size stops the test
    // here.
    ASSERT_EQ(screen, QSize(1280, 720));
    form.show();
    ASSERT_TRUE(testenv::waitUntil([&] { return form.isVisible(); }));
    // With its frame, the window fits the screen; the width stays as designed.
    const int frameHeight = form.frameGeometry().height() - form.height();
    EXPECT_EQ(form.minimumSize(), QSize(1000, 720 - frameHeight));
    // One pixel under the minimum width is raised to 1000. The height of 800 is kept although it
    // exceeds the screen, because only a minimum is set.
    form.resize(999, 800);
    EXPECT_EQ(form.size(), QSize(1000, 800)) << "no narrower than designed";

    form.showMaximized();
    ASSERT_TRUE(testenv::waitUntil([&] { return form.isMaximized(); }));
    EXPECT_EQ(form.minimumSize(), QSize(0, 0));
    EXPECT_TRUE(testenv::waitUntil([&] { return form.frameGeometry().size() == screen; }))
        << form.frameGeometry().width() << "x" << form.frameGeometry().height();
    form.showNormal();
    ASSERT_TRUE(testenv::waitUntil([&] { return !form.isMaximized(); }));
    // The minimum dropped while maximised comes back, with the frame height measured before
    // maximising.
    EXPECT_EQ(form.minimumSize(), QSize(1000, 720 - frameHeight));
}

}  // namespace
