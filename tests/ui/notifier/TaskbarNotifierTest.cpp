// The popup's cycle, its texts and its clicks, on the offscreen platform: what a popup shows,
// how a new one replaces the one on the screen, and many popups shown and clicked in a row
// while their display threads run.

#include <gtest/gtest.h>

#include <tuple>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QTest>

#include "tests/common/EventWait.h"
#include "tests/ui/notifier/NotifierOwner.h"
#include "tests/ui/notifier/NotifierTestSkin.h"
#include "ui/notifier/TaskbarNotifier.h"

namespace {

using namespace Ux;
using testenv::pumpEvents;
using testenv::waitUntil;

const QString kLongTitle = QStringLiteral(
    "A title far too long for its one line in the popup, which the popup cuts at its end");
const QString kLongMessage = QStringLiteral(
    "A message of many words that wraps over the lines of its rectangle and goes on well past "
    "them, so that the last line that fits ends in an ellipsis and nothing is drawn below it, "
    "whatever else the message still says after that point, and it says a good deal more: "
    "words upon words, enough to fill the popup twice over.");

// The rows and columns of a picture that hold dark ink, inside an area.
struct Ink {
    std::vector<std::pair<int, int>> lines;  // runs of inked rows
    QRect bounds;
};
Ink DarkInk(const QImage& image, const QRect& area) {
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool inked = false;
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                inked = true;
                ink.bounds |= QRect(x, y, 1, 1);
            }
        }
        if (inked && (ink.lines.empty() || ink.lines.back().second != y - 1))
            ink.lines.push_back({y, y});
        else if (inked)
            ink.lines.back().second = y;
    }
    return ink;
}

// An ellipsis is three dots on the baseline: the last few inked columns hold ink only in the
// lower part of the line.
bool EndsInDots(const QImage& image, const QRect& line, int rightmost) {
    const int top = line.top() + line.height() * 3 / 5;
    for (int x = rightmost - 6; x <= rightmost; ++x)
        for (int y = line.top(); y < top; ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return false;
    return true;
}

class TaskbarNotifierTest : public testing::Test {
protected:
    // The offscreen platform says at every popup that it has no window opacity to set.
    static void SetUpTestSuite() {
        s_previousHandler = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (!message.startsWith(QStringLiteral("This plugin does not support")))
                    s_previousHandler(type, context, message);
            });
    }
    static void TearDownTestSuite() { qInstallMessageHandler(s_previousHandler); }

    void SetUp() override {
        ASSERT_TRUE(m_notifier.CreateNotifierWindow(&m_owner));
        m_notifier.LoadNotifierSkins(m_skin.file());
        m_notifier.SetDisplayTime(60000);
    }
    bool Showing() {
        return waitUntil([&] {
            return m_notifier.GetDisplayState() == CTaskbarNotifier::STATE_SHOWING &&
                   m_notifier.isVisible();
        });
    }
    void Click(const RECT& area) {
        QTest::mouseClick(&m_notifier, Qt::LeftButton, {}, area.ToQRect().center());
    }

    static inline QtMessageHandler s_previousHandler = nullptr;
    NotifierOwner m_owner;
    CTaskbarNotifier m_notifier;
    NotifierTestSkin m_skin;
};

TEST_F(TaskbarNotifierTest, APopupTakesItsLooksSizeAndItsPlaceAtTheBottomRight) {
    m_notifier.ShowPopup(QStringLiteral("Plain"), QStringLiteral("t"), QStringLiteral("m"),
                         QStringLiteral("l"));
    ASSERT_TRUE(Showing());
    EXPECT_EQ(m_notifier.GetLookName(), QStringLiteral("Plain"));
    EXPECT_FALSE(m_notifier.IsLinkEnabled());
    EXPECT_EQ(m_notifier.GetCloseButtonRect(), (RECT{212, 4, 236, 28}));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(m_notifier.geometry(),
              QRect(QPoint(area.right() + 1 - 240, area.bottom() + 1 - 100), QSize(240, 100)));

    // A name the table does not hold: the default look, whose message is a link.
    m_notifier.ShowPopup(QStringLiteral("Unknown"), QStringLiteral("t"), QStringLiteral("m"),
                         QStringLiteral("l"));
    EXPECT_TRUE(m_notifier.GetLookName().isEmpty());
    EXPECT_TRUE(m_notifier.IsLinkEnabled());
    EXPECT_EQ(m_notifier.geometry().bottomRight(), area.bottomRight());
}

TEST_F(TaskbarNotifierTest, TheTitleIsCutOnOneLineAndTheMessageWrapsAndIsCut) {
    m_notifier.ShowPopup(QString(), kLongTitle, kLongMessage, QString());
    ASSERT_TRUE(Showing());
    const QImage popup = m_notifier.grab().toImage();

    const QRect title = m_notifier.GetTitleRect().ToQRect();
    const Ink titleInk = DarkInk(popup, title.adjusted(0, 0, 0, 0));
    ASSERT_EQ(titleInk.lines.size(), 1u);
    EXPECT_LE(titleInk.bounds.right(), title.right());
    EXPECT_GT(titleInk.bounds.right(), title.right() - 12);  // it fills the line
    EXPECT_TRUE(EndsInDots(popup, titleInk.bounds, titleInk.bounds.right()));

    const QRect message = m_notifier.GetMessageRect().ToQRect();
    const Ink messageInk = DarkInk(popup, message);
    ASSERT_GE(messageInk.lines.size(), 3u);
    const int lineHeight = messageInk.lines[2].first - messageInk.lines[1].first;
    EXPECT_TRUE(message.contains(messageInk.bounds));
    // As many lines as fit, the last one ending in the ellipsis.
    EXPECT_EQ(static_cast<int>(messageInk.lines.size()), message.height() / lineHeight);
    const auto& last = messageInk.lines.back();
    const Ink lastLine = DarkInk(
        popup, QRect(message.left(), last.first, message.width(), last.second - last.first + 1));
    EXPECT_TRUE(EndsInDots(popup, lastLine.bounds, lastLine.bounds.right()));
    // Nothing is written below the rectangle: the window's bottom margin stays white.
    EXPECT_TRUE(DarkInk(popup, QRect(message.left(), message.bottom() + 1, message.width(),
                                     popup.height() - message.bottom() - 2))
                    .lines.empty());
}

TEST_F(TaskbarNotifierTest, APopupAskedForWhileOneShowsReplacesIt) {
    m_notifier.ShowPopup(QString(), QStringLiteral("first"), QStringLiteral("m"), QString());
    ASSERT_TRUE(Showing());
    m_notifier.ShowPopup(QString(), QStringLiteral("second"), QStringLiteral("m"), QString());
    EXPECT_EQ(m_notifier.GetTitle(), QStringLiteral("second"));
    EXPECT_FALSE(m_notifier.IsFinished());
    ASSERT_TRUE(Showing());

    // Asked for while the owner answers a click on the last one.
    m_owner.onLinkClick = [&] {
        m_notifier.ShowPopup(QString(), QStringLiteral("third"), QStringLiteral("m"), QString());
    };
    Click(m_notifier.GetMessageRect());
    EXPECT_EQ(m_owner.linkClicks, 1);
    EXPECT_EQ(m_notifier.GetTitle(), QStringLiteral("third"));
    ASSERT_TRUE(Showing());

    // Its own time still counts from its own start.
    m_owner.onLinkClick = nullptr;
    m_notifier.SetDisplayTime(300);
    m_notifier.ShowPopup(QString(), QStringLiteral("short"), QStringLiteral("m"), QString());
    EXPECT_TRUE(
        waitUntil([&] { return m_notifier.IsFinished() && !m_notifier.isVisible(); }, 3000));
}

TEST_F(TaskbarNotifierTest, TheShownCallbackHearsOfEachPopupOnceItHasComeIn) {
    std::atomic<int> calls{0};
    QString seen;
    m_notifier.SetShownCallback(
        [&](const QString& title, const QString& message, const QString& link, LPARAM user) {
            seen = title + QLatin1Char('|') + message + QLatin1Char('|') + link;
            calls += static_cast<int>(user);
            return LRESULT{7};
        },
        1);
    m_notifier.ShowPopup(QString(), QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("l"));
    ASSERT_TRUE(waitUntil([&] { return calls.load() == 1; }));
    EXPECT_EQ(m_notifier.windowOpacity(), 1.0);
    EXPECT_EQ(seen, QStringLiteral("t|m|l"));
    EXPECT_EQ(m_notifier.OnPopupShown(), 7);
}

TEST_F(TaskbarNotifierTest, EachPopupTellsWhenItHasComeInAndWhenItHasGone) {
    // What was told, with whether the window still showed then.
    std::vector<std::tuple<QString, quint64, bool>> told;
    QObject::connect(&m_notifier, &CTaskbarNotifier::PopupShown, [&](quint64 popup) {
        told.emplace_back(QStringLiteral("shown"), popup, m_notifier.isVisible());
    });
    QObject::connect(&m_notifier, &CTaskbarNotifier::PopupGone, [&](quint64 popup) {
        told.emplace_back(QStringLiteral("gone"), popup, m_notifier.isVisible());
    });
    const auto toldOf = [&](const QString& what, quint64 popup) {
        return std::any_of(told.begin(), told.end(), [&](const auto& entry) {
            return std::get<0>(entry) == what && std::get<1>(entry) == popup;
        });
    };

    m_notifier.SetDisplayTime(300);
    const quint64 first =
        m_notifier.ShowPopup(QString(), QStringLiteral("first"), QStringLiteral("m"), QString());
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(waitUntil([&] { return toldOf(QStringLiteral("gone"), first); }, 3000));
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], std::make_tuple(QStringLiteral("shown"), first, true));
    EXPECT_EQ(told[1], std::make_tuple(QStringLiteral("gone"), first, false));

    // One replaced by the next is not told as gone; the next is.
    told.clear();
    m_notifier.SetDisplayTime(60000);
    const quint64 replaced =
        m_notifier.ShowPopup(QString(), QStringLiteral("second"), QStringLiteral("m"), QString());
    ASSERT_TRUE(Showing());
    const quint64 closed =
        m_notifier.ShowPopup(QString(), QStringLiteral("third"), QStringLiteral("m"), QString());
    EXPECT_GT(closed, replaced);
    ASSERT_TRUE(waitUntil([&] { return toldOf(QStringLiteral("shown"), closed); }));
    // The close button: gone once its hide has run, not when the cycle notices the click.
    Click(m_notifier.GetCloseButtonRect());
    ASSERT_TRUE(waitUntil([&] { return toldOf(QStringLiteral("gone"), closed); }, 3000));
    EXPECT_EQ(told.back(), std::make_tuple(QStringLiteral("gone"), closed, false));
    pumpEvents(300);
    EXPECT_FALSE(toldOf(QStringLiteral("gone"), replaced));

    // Without a window there is no popup to tell of.
    CTaskbarNotifier unmade;
    EXPECT_EQ(unmade.ShowPopup(QString(), QStringLiteral("t"), QStringLiteral("m"), QString()), 0u);
}

TEST_F(TaskbarNotifierTest, APopupStaysWhileThePointerRestsOnItAndItsTimeRunsFromTheLeave) {
    m_notifier.SetDisplayTime(500);
    m_notifier.ShowPopup(QString(), QStringLiteral("t"), QStringLiteral("m"), QString());
    ASSERT_TRUE(Showing());
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), m_notifier.mapToGlobal(QPointF(20, 20)));
    QCoreApplication::sendEvent(&m_notifier, &enter);
    EXPECT_TRUE(m_notifier.IsPointerInside());
    pumpEvents(1500);
    EXPECT_EQ(m_notifier.GetDisplayState(), CTaskbarNotifier::STATE_SHOWING);
    EXPECT_TRUE(m_notifier.isVisible());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&m_notifier, &leave);
    QElapsedTimer sinceLeave;
    sinceLeave.start();
    ASSERT_TRUE(waitUntil(
        [&] { return m_notifier.GetDisplayState() != CTaskbarNotifier::STATE_SHOWING; }, 3000));
    EXPECT_GE(sinceLeave.elapsed(), 500 - 20) << "its whole time after the leave";
    EXPECT_LT(sinceLeave.elapsed(), 500 + 400);
}

TEST_F(TaskbarNotifierTest, AHundredPopupsShownAndClickedInARow) {
    // Short popups, so that some go out on their own while the next is asked for.
    m_notifier.SetDisplayTime(300);
    QRandomGenerator random(15);
    int expectedClicks = 0;
    for (int i = 0; i < 100; ++i) {
        const bool linked = i % 2 == 0;
        m_notifier.ShowPopup(linked ? QStringLiteral("Linked") : QString(),
                             QStringLiteral("title %1").arg(i), kLongMessage, QString());
        ASSERT_TRUE(waitUntil([&] { return m_notifier.isVisible(); })) << i;
        pumpEvents(static_cast<int>(random.bounded(0, 250)));
        if (!m_notifier.isVisible())
            continue;
        switch (i % 3) {
            case 0:
                Click(m_notifier.GetCloseButtonRect());
                break;
            case 1:
                Click(m_notifier.GetMessageRect());
                ++expectedClicks;
                break;
            default:
                break;  // replaced by the next one
        }
    }
    EXPECT_TRUE(
        waitUntil([&] { return m_notifier.IsFinished() && !m_notifier.isVisible(); }, 3000));
    EXPECT_EQ(m_owner.linkClicks, expectedClicks);
    EXPECT_GT(expectedClicks, 10);
}

}  // namespace
