// The conversion window on a real X server with a window manager: its shape on the screen,
// the animation moving while the window's thread is busy, the button's hover image, the close
// cross.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWindow>
#include <thread>

#include "tests/common/EventWait.h"
#include "tests/common/X11Environment.h"
#include "viewer/ConvertForm.h"
#include "viewer/convert/AnimatedPicture.h"

using testenv::pumpEvents;
using testenv::waitUntil;
using testenv::x11;

namespace {

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new testenv::X11Environment({.windowManager = true}));

void save(const QImage& image, const QString& name) {
    const QByteArray folder = qgetenv("ORVELLE_SCREENSHOTS");
    if (!folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
}

// The window as the screen shows it, once mapped where it wants to be and painted.
bool shown(TConvertForm& form) {
    form.show();
    const bool mapped =
        waitUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }) &&
        x11().waitForWindow(form.winId(), form.geometry());
    pumpEvents(300);
    return mapped;
}

// The same pixels, whatever colour space the pictures' files name.
bool samePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

// The places inside `area` where two pictures differ.
QRect differences(const QImage& a, const QImage& b, const QRect& area) {
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                found |= QRect(x, y, 1, 1);
    return found;
}

}  // namespace

TEST(ConvertFormX11, TheScreenShowsTheRoundedCornersAndTheAnimationMovesWhileTheThreadIsBusy) {
    const QImage before = x11().screenshot().convertToFormat(QImage::Format_RGB32);
    TConvertForm form({});
    ASSERT_TRUE(shown(form));
    const QRect onScreen = x11().windowGeometry(form.winId());
    EXPECT_EQ(onScreen.center(), QRect(QPoint(0, 0), x11().screenSize()).center())
        << "centred on the screen";
    auto* animation = form.findChild<AnimatedPicture*>(QStringLiteral("aniConverting"));
    ASSERT_TRUE(animation->drawsOnItsOwn());

    // From here on the test's thread, the window's, handles no event and paints nothing.
    const int firstFrame = animation->currentFrame();
    const QImage first = x11().screenshot().convertToFormat(QImage::Format_RGB32);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const QImage second = x11().screenshot().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(animation->currentFrame(), firstFrame);
    save(first, QStringLiteral("convert-window-1.png"));
    save(second, QStringLiteral("convert-window-2.png"));

    const QRect picture = QRect(43, 32, 133, 133).translated(onScreen.topLeft());
    const QRect changed = differences(first, second, QRect(QPoint(0, 0), first.size()));
    EXPECT_FALSE(changed.isEmpty()) << "the animation moved";
    EXPECT_TRUE(picture.contains(changed)) << "and nothing else did";

    // Each corner's pixel and its two neighbours show what lies behind the window.
    const QPoint o = onScreen.topLeft();
    const int r = onScreen.width() - 1, b = onScreen.height() - 1;
    struct Corner {
        QPoint corner, alongX, alongY, inside;
    };
    const Corner corners[] = {
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
        {{r, 0}, {r - 1, 0}, {r, 1}, {r - 1, 1}},
        {{0, b}, {1, b}, {0, b - 1}, {1, b - 1}},
        {{r, b}, {r - 1, b}, {r, b - 1}, {r - 1, b - 1}},
    };
    for (const Corner& c : corners) {
        for (const QPoint& cut : {c.corner, c.alongX, c.alongY})
            EXPECT_EQ(first.pixel(o + cut), before.pixel(o + cut)) << cut.x() << ", " << cut.y();
        EXPECT_NE(first.pixel(o + c.inside), before.pixel(o + c.inside));
        EXPECT_EQ(first.pixel(o + c.inside),
                  QImage(QStringLiteral(":/convert/Background.png")).pixel(c.inside))
            << "the background picture's outline";
    }
}

TEST(ConvertFormX11, TheCancelButtonShowsItsSecondImageWhileTheMouseIsOverIt) {
    TConvertForm form({});
    ASSERT_TRUE(shown(form));
    const QRect button =
        QRect(63, 183, 94, 27).translated(x11().windowGeometry(form.winId()).topLeft());
    const auto showing = [&] {
        return x11().screenshot().convertToFormat(QImage::Format_RGB32).copy(button);
    };
    const QImage normal =
        QImage(QStringLiteral(":/convert/Cancel.png")).convertToFormat(QImage::Format_RGB32);
    const QImage hover =
        QImage(QStringLiteral(":/convert/CancelHover.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(samePixels(normal, hover));

    ASSERT_TRUE(x11().mouseMove(button.topLeft() - QPoint(20, 20)));
    EXPECT_TRUE(waitUntil([&] { return samePixels(showing(), normal); }));
    ASSERT_TRUE(x11().mouseMove(button.center()));
    EXPECT_TRUE(waitUntil([&] { return samePixels(showing(), hover); }));
    ASSERT_TRUE(x11().mouseMove(button.bottomRight() + QPoint(30, 0)));
    EXPECT_TRUE(waitUntil([&] { return samePixels(showing(), normal); }));
}

TEST(ConvertFormX11, TheCloseCrossClosesTheWindow) {
    TConvertForm form({});
    ASSERT_TRUE(shown(form));
    const QPoint cross =
        QRect(189, 13, 20, 19).center() + x11().windowGeometry(form.winId()).topLeft();
    ASSERT_TRUE(x11().click(cross));
    EXPECT_TRUE(waitUntil([&] { return !form.isVisible(); }));
}
