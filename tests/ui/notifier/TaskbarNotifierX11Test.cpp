// The popup notifier on a real X server with a window manager and a bottom panel: where it
// shows, how it looks, how it fades, what its clicks and cursor do, and that it keeps above
// other windows, off the taskbar and away from the keyboard focus.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>

#include "tests/common/X11Environment.h"
#include "tests/ui/notifier/NotifierOwner.h"
#include "tests/ui/notifier/NotifierTestSkin.h"
#include "tests/ui/notifier/XWindowProbe.h"
#include "ui/notifier/TaskbarNotifier.h"

namespace {

using namespace Ux;
using testenv::pumpEvents;
using testenv::waitUntil;
using testenv::x11;

const QString kTitle = QStringLiteral("새 메시지가 도착했습니다");
const QString kMessage =
    QStringLiteral("도면 검토 요청이 접수되었습니다. 내용을 확인하려면 여기를 누르세요.");
const QString kLink = QStringLiteral("https://example.com/");

void Save(const QImage& image, const QString& name) {
    const QByteArray folder = qgetenv("ORVELLE_SCREENSHOTS");
    if (!folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
}

QPoint Centre(const RECT& rect) {
    return rect.ToQRect().center();
}

class TaskbarNotifierX11Test : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_notifier.CreateNotifierWindow(&m_owner));
        m_notifier.SetDisplayTime(60000);
    }
    void TearDown() override { x11().mouseMove(QPoint(5, 5)); }

    void Show(const QString& look) { m_notifier.ShowPopup(look, kTitle, kMessage, kLink); }
    // Faded in, where the X server has it.
    bool ShownOnScreen() {
        return waitUntil([&] {
                   return m_notifier.isVisible() && m_notifier.windowOpacity() == 1.0 &&
                          m_notifier.GetDisplayState() == CTaskbarNotifier::STATE_SHOWING;
               }) &&
               x11().waitForWindow(m_notifier.winId(), m_notifier.geometry());
    }
    QPoint OnScreen(QPoint client) const { return m_notifier.mapToGlobal(client); }
    QString Property(const QString& name) const {
        return x11().windowProperty(m_notifier.winId(), name);
    }

    NotifierOwner m_owner;
    CTaskbarNotifier m_notifier;
    NotifierTestSkin m_skin;
};

TEST_F(TaskbarNotifierX11Test, DefaultAndSkinnedLooksShowAboveTheBottomPanel) {
    m_notifier.LoadNotifierSkins(QStringLiteral(ORVELLE_SKIN_DIR "/TaskbarNotifier.xml"));
    Show(QString());
    ASSERT_TRUE(ShownOnScreen());
    pumpEvents(200);
    QImage screen = x11().screenshot();
    Save(screen.copy(m_notifier.geometry()), QStringLiteral("notifier-default.png"));
    // The default look: its grey outline, the light title band, the close button's cross.
    const QPoint origin = m_notifier.geometry().topLeft();
    EXPECT_EQ(screen.pixel(origin), qRgb(0xBF, 0xBF, 0xBF));
    EXPECT_EQ(screen.pixel(origin + QPoint(150, 3)), qRgb(0xFA, 0xFA, 0xFA));
    const RECT close = m_notifier.GetCloseButtonRect();
    EXPECT_EQ(screen.pixel(origin + QPoint(close.left + 4, close.top + 4)), qRgb(0, 0, 0));

    // At the bottom right of the work area, which ends above trayer's strip.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect shown = x11().windowGeometry(m_notifier.winId());
    EXPECT_LT(work.bottom(), x11().screenSize().height() - 1);
    EXPECT_EQ(shown.bottomRight(), work.bottomRight());
    EXPECT_EQ(shown.size(), QSize(300, 112));

    m_notifier.ShowPopup(QStringLiteral("Message"), kTitle, kMessage, kLink);
    ASSERT_TRUE(ShownOnScreen());
    pumpEvents(200);
    screen = x11().screenshot();
    Save(screen, QStringLiteral("notifier-skinned-screen.png"));
    Save(screen.copy(m_notifier.geometry()), QStringLiteral("notifier-skinned.png"));
    EXPECT_EQ(x11().windowGeometry(m_notifier.winId()).size(), QSize(320, 140));
    EXPECT_EQ(x11().windowGeometry(m_notifier.winId()).bottomRight(), work.bottomRight());
    // The skin's blue caption and the title written in black below it.
    const QPoint skinned = m_notifier.geometry().topLeft();
    EXPECT_GT(qBlue(screen.pixel(skinned + QPoint(160, 15))), 180);
    int dark = 0;
    const QRect title = m_notifier.GetTitleRect().ToQRect().translated(skinned);
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            dark += qGray(screen.pixel(x, y)) < 80;
    EXPECT_GT(dark, 50);
}

TEST_F(TaskbarNotifierX11Test, FadesInStaysAndFadesOutOnTime) {
    m_notifier.SetDisplayTime(3000);
    XWindowProbe probe(x11().display());
    m_notifier.winId();  // the window the probe watches
    probe.startSampling(m_notifier.winId());
    Show(QString());
    ASSERT_TRUE(
        waitUntil([&] { return m_notifier.IsFinished() && !m_notifier.isVisible(); }, 6000));
    pumpEvents(300);
    const std::vector<XWindowProbe::Sample> samples = probe.stopSampling();

    const auto first = [&](auto condition, double after) {
        for (const XWindowProbe::Sample& sample : samples)
            if (sample.ms >= after && condition(sample))
                return sample.ms;
        return -1.0;
    };
    const double mapped = first([](const auto& s) { return s.mapped; }, 0);
    ASSERT_GE(mapped, 0);
    const double opaque =
        first([](const auto& s) { return s.mapped && s.opacity > 0.999; }, mapped);
    const double fadingOut = first([](const auto& s) { return s.opacity < 0.999; }, opaque);
    const double unmapped = first([](const auto& s) { return !s.mapped; }, fadingOut);
    ASSERT_GT(opaque, 0);
    ASSERT_GT(fadingOut, 0);
    ASSERT_GT(unmapped, 0);
    RecordProperty("fade_in_ms", QString::number(opaque - mapped).toStdString());
    RecordProperty("out_starts_ms", QString::number(fadingOut - mapped).toStdString());
    RecordProperty("fade_out_ms", QString::number(unmapped - fadingOut).toStdString());
    std::printf("fade in %.0f ms, stays until %.0f ms, fades out %.0f ms\n", opaque - mapped,
                fadingOut - mapped, unmapped - fadingOut);

    // Tolerances for a busy machine, whose event loop may run an animation's last step late.
    EXPECT_NEAR(opaque - mapped, 500, 150);
    // It fades, rather than appearing: half-way in, it is half opaque.
    const auto halfway = std::find_if(samples.begin(), samples.end(),
                                      [&](const auto& s) { return s.ms >= mapped + 250; });
    ASSERT_NE(halfway, samples.end());
    EXPECT_GT(halfway->opacity, 0.15);
    EXPECT_LT(halfway->opacity, 0.85);
    EXPECT_GE(fadingOut - mapped, 3000 - 50);
    EXPECT_LE(fadingOut - mapped, 3100 + 200);
    EXPECT_NEAR(unmapped - fadingOut, 500, 150);
}

TEST_F(TaskbarNotifierX11Test, TheSlideStyleSlidesUpFromTheBottomEdgeAndDownAgain) {
    m_notifier.LoadNotifierSkins(QStringLiteral(ORVELLE_SKIN_DIR "/TaskbarNotifier.xml"));
    m_notifier.SetAnimationStyle(CTaskbarNotifier::ANIMATION_SLIDE);
    m_notifier.SetDisplayTime(1000);
    // Part-way in, the caption's blue stands at the window's bottom edge and the desktop shows
    // above it. The screenshot holds the window's thread, and with it the slide; a busy machine
    // may still take it before the first picture or after the slide's end, so the next popup
    // gets another one. A popup that appears whole never passes.
    bool partWay = false;
    std::vector<XWindowProbe::Sample> samples;
    for (int attempt = 0; attempt < 4 && !partWay; ++attempt) {
        XWindowProbe probe(x11().display());
        m_notifier.winId();
        probe.startSampling(m_notifier.winId());
        m_notifier.ShowPopup(QStringLiteral("Message"), kTitle, kMessage, kLink);
        ASSERT_TRUE(waitUntil(
            [&] { return m_notifier.isVisible() && !m_notifier.mask().isEmpty(); }, 3000));
        pumpEvents(40);
        const QImage screen = x11().screenshot();
        const QRect place = m_notifier.geometry();
        partWay = qBlue(screen.pixel(place.left() + 160, place.bottom() - 3)) > 180 &&
                  screen.pixel(place.left() + 160, place.top() + 3) == qRgb(0, 0, 0);
        if (partWay)
            Save(screen, QStringLiteral("notifier-sliding.png"));
        ASSERT_TRUE(
            waitUntil([&] { return m_notifier.IsFinished() && !m_notifier.isVisible(); }, 4000));
        pumpEvents(200);
        samples = probe.stopSampling();
    }
    EXPECT_TRUE(partWay) << "no screenshot caught the popup part-way in";

    double mapped = -1;
    double unmapped = -1;
    for (const XWindowProbe::Sample& sample : samples) {
        if (mapped < 0 && sample.mapped)
            mapped = sample.ms;
        if (mapped >= 0 && unmapped < 0 && !sample.mapped)
            unmapped = sample.ms;
        // No fading with this style.
        EXPECT_EQ(sample.opacity, 1.0);
    }
    ASSERT_GE(mapped, 0);
    // The display time from the start, up to 100 ms more, then 100 ms out; the screenshot's
    // hold adds its own time to the slide in.
    EXPECT_GE(unmapped - mapped, 1000 + 100 - 50);
    EXPECT_LE(unmapped - mapped, 1000 + 100 + 100 + 400);
}

TEST_F(TaskbarNotifierX11Test, ThePointerOnThePopupKeepsItPastItsTimeUntilItLeaves) {
    m_notifier.LoadNotifierSkins(QStringLiteral(ORVELLE_SKIN_DIR "/TaskbarNotifier.xml"));
    m_notifier.SetDisplayTime(1000);
    Show(QStringLiteral("Message"));
    ASSERT_TRUE(ShownOnScreen());
    ASSERT_TRUE(x11().mouseMove(OnScreen(Centre(m_notifier.GetMessageRect()))));
    ASSERT_TRUE(waitUntil([&] { return m_notifier.IsPointerInside(); }));
    // Three times its time under the pointer: still there, whole, as the X server shows it.
    pumpEvents(3000);
    EXPECT_TRUE(m_notifier.isVisible());
    EXPECT_EQ(m_notifier.windowOpacity(), 1.0);
    EXPECT_TRUE(x11().waitForWindow(m_notifier.winId(), m_notifier.geometry(), 500));

    ASSERT_TRUE(x11().mouseMove(QPoint(5, 5)));
    QElapsedTimer sinceLeave;
    sinceLeave.start();
    ASSERT_TRUE(
        waitUntil([&] { return m_notifier.IsFinished() && !m_notifier.isVisible(); }, 4000));
    // Its whole time after the leave, then the 500 ms fade.
    EXPECT_GE(sinceLeave.elapsed(), 1000 + 500 - 50);
    EXPECT_LT(sinceLeave.elapsed(), 1000 + 100 + 500 + 600);
}

TEST_F(TaskbarNotifierX11Test, TheCloseButtonNeverSendsTheLinkClick) {
    m_notifier.LoadNotifierSkins(m_skin.file());
    Show(QStringLiteral("Linked"));
    ASSERT_TRUE(ShownOnScreen());
    ASSERT_TRUE(m_notifier.IsLinkEnabled());

    // The message: the owner hears of it, and the popup stays.
    ASSERT_TRUE(x11().click(OnScreen(Centre(m_notifier.GetMessageRect()))));
    ASSERT_TRUE(waitUntil([&] { return m_owner.linkClicks == 1; }));
    pumpEvents(300);
    EXPECT_TRUE(m_notifier.isVisible());
    EXPECT_EQ(m_notifier.GetDisplayState(), CTaskbarNotifier::STATE_SHOWING);

    // The close button: the popup goes out at once, and the owner hears nothing.
    ASSERT_TRUE(x11().click(OnScreen(Centre(m_notifier.GetCloseButtonRect()))));
    EXPECT_TRUE(waitUntil([&] { return !m_notifier.isVisible(); }, 1500));
    EXPECT_TRUE(m_notifier.IsFinished());
    EXPECT_EQ(m_notifier.GetDisplayState(), CTaskbarNotifier::STATE_IDLE);
    pumpEvents(300);
    EXPECT_EQ(m_owner.linkClicks, 1);
}

TEST_F(TaskbarNotifierX11Test, OnlyALinkShowsTheHandAndAnswersClicks) {
    XWindowProbe probe(x11().display());
    // The cursor the X server shows once it has stopped changing.
    const auto settledCursor = [&] {
        QImage last;
        for (int i = 0; i < 40; ++i) {
            pumpEvents(50);
            const QImage now = probe.cursorImage();
            if (!last.isNull() && now == last)
                return now;
            last = now;
        }
        return last;
    };
    QWidget reference;
    reference.setCursor(Qt::ArrowCursor);
    reference.setGeometry(100, 100, 200, 100);
    reference.show();
    ASSERT_TRUE(x11().waitForWindow(reference.winId(), reference.geometry()));
    ASSERT_TRUE(x11().mouseMove(QPoint(200, 150)));
    const QImage arrow = settledCursor();
    ASSERT_FALSE(arrow.isNull());

    m_notifier.LoadNotifierSkins(m_skin.file());
    // Once the popup has had the pointer's move, what the X server shows over its message.
    const auto cursorOverMessage = [&](Qt::CursorShape set) {
        const QPoint message = OnScreen(Centre(m_notifier.GetMessageRect()));
        x11().mouseMove(message + QPoint(1, 0));
        x11().mouseMove(message);
        waitUntil([&] { return m_notifier.cursor().shape() == set; });
        return settledCursor();
    };
    Show(QStringLiteral("Linked"));
    ASSERT_TRUE(ShownOnScreen());
    EXPECT_NE(cursorOverMessage(Qt::PointingHandCursor), arrow);
    // Hovering underlines the link.
    EXPECT_TRUE(waitUntil([&] { return m_notifier.IsMouseOver(); }));

    Show(QStringLiteral("Plain"));
    ASSERT_TRUE(ShownOnScreen());
    EXPECT_FALSE(m_notifier.IsLinkEnabled());
    EXPECT_EQ(cursorOverMessage(Qt::ArrowCursor), arrow);
    ASSERT_TRUE(x11().click(OnScreen(Centre(m_notifier.GetMessageRect()))));
    pumpEvents(400);
    EXPECT_EQ(m_owner.linkClicks, 0);
    EXPECT_TRUE(m_notifier.isVisible());
}

TEST_F(TaskbarNotifierX11Test, StaysOnTopOffTheTaskbarAndWithoutTheFocus) {
    QWidget other;
    QLineEdit* edit = new QLineEdit(&other);
    other.setWindowTitle(QStringLiteral("editor"));
    other.setStyleSheet(QStringLiteral("background: #C00000"));
    other.setGeometry(
        QGuiApplication::primaryScreen()->availableGeometry().adjusted(400, 400, 0, 0));
    other.show();
    ASSERT_TRUE(waitUntil([&] { return other.isActiveWindow(); }));
    edit->setFocus();

    Show(QString());
    ASSERT_TRUE(ShownOnScreen());
    EXPECT_TRUE(Property(QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(Property(QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_SKIP_PAGER"));
    EXPECT_TRUE(Property(QStringLiteral("_NET_WM_STATE")).contains("_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(Property(QStringLiteral("_NET_WM_WINDOW_TYPE"))
                    .contains("_NET_WM_WINDOW_TYPE_NOTIFICATION"));

    // A click on it leaves the keyboard where it was.
    ASSERT_TRUE(x11().click(OnScreen(Centre(m_notifier.GetMessageRect()))));
    ASSERT_TRUE(waitUntil([&] { return m_owner.linkClicks == 1; }));
    pumpEvents(300);
    EXPECT_TRUE(other.isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(x11().run({"xdotool", "getactivewindow"}).trimmed().toULong(), other.winId());

    // The other window raised over its place: the popup is still in front.
    other.raise();
    other.activateWindow();
    pumpEvents(400);
    const QImage screen = x11().screenshot();
    const QPoint band = m_notifier.geometry().topLeft() + QPoint(150, 3);
    EXPECT_EQ(screen.pixel(band), qRgb(0xFA, 0xFA, 0xFA));
}

}  // namespace
