// mrcad started with a drawing and a PDF, as a caller starts it: the conversion window on an
// X server of the test's own with a window manager, the PDF read back with poppler's tools.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "tests/common/ChildProcesses.h"
#include "tests/common/EventWait.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/ToolOutput.h"
#include "tests/common/X11Session.h"
#include "tests/e2e/ConvertFixtures.h"

using testenv::waitUntil;

namespace {

const QString kCaption = QStringLiteral("PDF로 변환중...");
const QRect kAnimation(43, 32, 133, 133);
const QRect kCancel(63, 183, 94, 27);
const QRect kClose(189, 13, 20, 19);

class ConvertMode : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.isRunning());
        environment = session.environmentFor(QProcessEnvironment::systemEnvironment());
    }

    QProcess& start(const QStringList& arguments) {
        return viewers.start(QStringLiteral(MRCAD_PATH), arguments, environment);
    }

    // The process's window with this caption, as soon as the window manager manages it.
    quint32 windowOf(const QProcess& viewer, const QString& caption, int timeoutMs = 10000) {
        quint32 found = 0;
        waitUntil(
            [&] {
                for (const quint32 window : session.windowsOf(viewer.processId()))
                    if (session.windowName(window) == caption)
                        found = window;
                return found != 0;
            },
            timeoutMs);
        return found;
    }

    QImage screen() const { return session.screenshot().convertToFormat(QImage::Format_RGB32); }

    // Where a centred window of the conversion window's size lies.
    QRect centred() const {
        QRect window(0, 0, 219, 233);
        window.moveCenter(QRect(QPoint(0, 0), session.screenSize()).center());
        return window;
    }

    testenv::X11Session session;
    QProcessEnvironment environment;
    testenv::ChildProcesses viewers;
};

// The places where two screenshots differ.
QRect differences(const QImage& a, const QImage& b) {
    QRect found;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                found |= QRect(x, y, 1, 1);
    return found;
}

}  // namespace

TEST_F(ConvertMode, TwoParametersMakeAPdfWithThePagesSizeTheAuthorAndTheTextsThenEndWithZero) {
    const QString drawing = fixtures::writePlan(testenv::root() + QStringLiteral("/plan.dxf"));
    const QString pdf = testenv::root() + QStringLiteral("/out put/평면 도.pdf");
    QDir().mkpath(QFileInfo(pdf).path());
    QProcess& viewer = start({drawing, pdf});

    const quint32 window = windowOf(viewer, kCaption);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(session.windowState(window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    EXPECT_EQ(session.windowGeometry(window), centred());
    EXPECT_EQ(session.windowProperty(window, QStringLiteral("_NET_FRAME_EXTENTS")),
              QStringLiteral("_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0"))
        << "no border, no caption bar";
    ASSERT_TRUE(viewer.waitForFinished(30000));
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);

    const QString info = testenv::toolOutput(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+1024 x 1024 pts"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+mrcad\\n"))))
        << info.toStdString();
    const QString text =
        testenv::toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QString& expected : fixtures::planTexts())
        EXPECT_TRUE(text.contains(expected))
            << expected.toStdString() << " in " << text.toStdString();

    // mrcad-convert, without a display, writes the same file but for its dates.
    const QString again = testenv::root() + QStringLiteral("/again.pdf");
    QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
    headless.remove(QStringLiteral("DISPLAY"));
    QProcess convert;
    convert.setProcessEnvironment(headless);
    convert.start(QStringLiteral(MRCAD_CONVERT_PATH), {drawing, again});
    ASSERT_TRUE(convert.waitForFinished(30000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    EXPECT_EQ(fixtures::withoutDates(testenv::readFile(again)),
              fixtures::withoutDates(testenv::readFile(pdf)));
}

// The window's thread is inside the export while the PDF's partial file is there: the
// animation moves all the same, and nothing else on the screen does.
TEST_F(ConvertMode, TheAnimationKeepsMovingWhileTheDrawingIsSaved) {
    const QString drawing =
        fixtures::writeGrid(testenv::root() + QStringLiteral("/big.dxf"), 1500000);
    const QString pdf = testenv::root() + QStringLiteral("/big.pdf");
    const QString partial = pdf + QStringLiteral(".part");
    QProcess& viewer = start({drawing, pdf});
    const quint32 window = windowOf(viewer, kCaption);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(partial); }, 60000));
    const QImage first = screen();
    const QImage second = screen();
    const bool stillSaving = QFile::exists(partial) && !QFile::exists(pdf);
    ASSERT_TRUE(stillSaving) << "the export ended before the second screenshot; a bigger drawing?";
    const QRect changed = differences(first, second);
    EXPECT_FALSE(changed.isEmpty()) << "the animation moved";
    EXPECT_TRUE(kAnimation.translated(centred().topLeft()).contains(changed))
        << "and nothing else did";
    ASSERT_TRUE(viewer.waitForFinished(120000));
    EXPECT_EQ(viewer.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(pdf));
}

// Clicked before the timer's first tick: nothing is loaded or saved, and the program ends.
TEST_F(ConvertMode, TheCancelButtonWithinTheFirstHalfSecondEndsWithoutAPdf) {
    const QString drawing = fixtures::writePlan(testenv::root() + QStringLiteral("/plan.dxf"));
    const QString pdf = testenv::root() + QStringLiteral("/cancelled.pdf");
    // The pointer waits where the button will be, so that the click is one event.
    const QPoint button = kCancel.center() + centred().topLeft();
    ASSERT_TRUE(session.mouseMove(button));
    QProcess& viewer = start({drawing, pdf});
    ASSERT_NE(windowOf(viewer, kCaption), 0u);
    QElapsedTimer sinceShown;
    sinceShown.start();
    ASSERT_TRUE(session.click(button));
    RecordProperty("click_after_window_ms", int(sinceShown.elapsed()));
    ASSERT_TRUE(viewer.waitForFinished(10000));
    EXPECT_EQ(viewer.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(pdf)) << "clicked " << sinceShown.elapsed() << " ms after";
}

// The error box; the window stops, shows that the conversion failed, stays, can be dragged
// about, and closes with its cross.
TEST_F(ConvertMode, AMissingDrawingShowsTheErrorAndTheWindowStaysUntilItsCrossIsClicked) {
    const QString pdf = testenv::root() + QStringLiteral("/missing.pdf");
    QProcess& viewer = start({testenv::root() + QStringLiteral("/missing.dxf"), pdf});
    const quint32 box = windowOf(viewer, QStringLiteral("mrcad"));
    ASSERT_NE(box, 0u) << "the error box";
    const quint32 window = windowOf(viewer, QStringLiteral("PDF로 변환하지 못했습니다"));
    ASSERT_NE(window, 0u) << "the window says it failed";
    ASSERT_TRUE(waitUntil([&] { return session.activeWindow() == box; }));
    ASSERT_TRUE(session.key(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return session.windowsOf(viewer.processId()).size() == 1; }));
    EXPECT_FALSE(viewer.waitForFinished(700)) << "the window stays";
    EXPECT_FALSE(QFile::exists(pdf));

    // Still: the crossed-out page where the animation turned, the same a moment later.
    const QRect picture = kAnimation.translated(session.windowGeometry(window).topLeft());
    const QImage failed = QImage(QStringLiteral(CONVERT_PICTURES "/Failed.png"))
                              .convertToFormat(QImage::Format_RGB32);
    const auto showsFailed = [&] {
        const QImage shown = screen().copy(picture);
        return differences(shown, failed).isEmpty();
    };
    EXPECT_TRUE(waitUntil(showsFailed));
    const QImage first = screen();
    testenv::pumpEvents(400);
    EXPECT_TRUE(differences(first, screen()).isEmpty()) << "nothing moves";
    if (const QByteArray folder = qgetenv("ORVELLE_SCREENSHOTS"); !folder.isEmpty())
        first.copy(session.windowGeometry(window))
            .save(QString::fromLocal8Bit(folder) + QStringLiteral("/convert-failed.png"));

    // Held on the background (below the animation, beside the button) with either button,
    // moved, let go: the window follows, and stays where it was let go.
    for (const int button : {1, 3}) {
        SCOPED_TRACE(button);
        const QRect before = session.windowGeometry(window);
        const QPoint grip = before.topLeft() + QPoint(20, 200);
        ASSERT_TRUE(session.mouseMove(grip));
        ASSERT_TRUE(session.mouseDown(button));
        ASSERT_TRUE(session.mouseMove(grip + QPoint(60, 40)));
        ASSERT_TRUE(session.mouseMove(grip + QPoint(120, 80)));
        ASSERT_TRUE(session.mouseUp(button));
        const QRect moved = before.translated(120, 80);
        EXPECT_TRUE(waitUntil([&] { return session.windowGeometry(window) == moved; }))
            << "now at " << session.windowGeometry(window).x() << ", "
            << session.windowGeometry(window).y();
        ASSERT_TRUE(session.mouseMove(grip - QPoint(10, 150)));
        testenv::pumpEvents(300);
        EXPECT_EQ(session.windowGeometry(window), moved) << "let go";
    }

    ASSERT_TRUE(session.click(kClose.center() + session.windowGeometry(window).topLeft()));
    ASSERT_TRUE(viewer.waitForFinished(10000));
    EXPECT_EQ(viewer.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(pdf));
}
