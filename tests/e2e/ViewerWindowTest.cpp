// The viewer's main window as a member meets it: the mrcad program on an X server of the test's
// own with a window manager, driven with real keys and clicks.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include "tests/common/ChildProcesses.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/X11Session.h"

using testenv::waitUntil;

namespace {

const QString kCaption = QStringLiteral("미르캐드");

class ViewerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.isRunning());
        environment = session.environmentFor(QProcessEnvironment::systemEnvironment());
    }

    // Starts mrcad; its main window once the window manager manages it and made it active.
    quint32 startViewer(const QStringList& arguments = {}) {
        viewer = &processes.start(QStringLiteral(MRCAD_PATH), arguments, environment);
        quint32 found = 0;
        waitUntil([&] {
            for (const quint32 window : session.windowsOf(viewer->processId())) {
                if (session.windowName(window) == kCaption)
                    found = window;
            }
            return found != 0 && session.activeWindow() == found;
        });
        EXPECT_NE(found, 0u);
        return found;
    }

    bool isMaximised(quint32 window) const {
        return session.windowState(window).contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
    }

    // Asks the window manager for a new size, as a pager or a script does; the size it got.
    QSize resizedTo(quint32 window, int width, int height) {
        const QSize before = session.windowGeometry(window).size();
        EXPECT_TRUE(session.xdotool({QStringLiteral("windowsize"), QString::number(window),
                                     QString::number(width), QString::number(height)}));
        waitUntil([&] { return session.windowGeometry(window).size() != before; }, 1500);
        return session.windowGeometry(window).size();
    }

    // A drawing of one line from (0, 0) to (100, 100) and one green square beside it.
    static QString drawing(const QString& name) {
        const QString path = testenv::root() + QStringLiteral("/drawings/") + name;
        testenv::writeFile(path,
                           "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n"
                           "21\n100\n0\nSOLID\n8\n0\n62\n3\n10\n120\n20\n0\n11\n170\n21\n0\n"
                           "12\n120\n22\n50\n13\n170\n23\n50\n0\nENDSEC\n0\nEOF\n");
        return path;
    }

    // Pixels of exactly this colour in `area` of the screen.
    int pixelsOf(QRgb colour, const QRect& area = QRect()) const {
        const QImage screen = session.screenshot().convertToFormat(QImage::Format_RGB32);
        const QRect r = area.isNull() ? screen.rect() : area & screen.rect();
        int count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
            for (int x = r.left(); x <= r.right(); ++x)
                count += (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
        }
        return count;
    }

    // The LINE entities of a DXF file as ezdxf reads it: "x1 y1 x2 y2" to thousandths.
    static QStringList linesIn(const QString& path) {
        QProcess python;
        python.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, ezdxf\n"
                            "for e in ezdxf.readfile(sys.argv[1]).modelspace().query('LINE'):\n"
                            "    s, t = e.dxf.start, e.dxf.end\n"
                            "    print('%.3f %.3f %.3f %.3f' % (s.x, s.y, t.x, t.y))\n"),
             path});
        EXPECT_TRUE(python.waitForFinished(20000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Opens the drawing through the file menu and its dialog, keys only.
    void openFromTheMenu(const QString& path) {
        ASSERT_TRUE(session.key(QStringLiteral("alt+f")));
        testenv::pumpEvents(300);
        ASSERT_TRUE(session.key(QStringLiteral("o")));
        ASSERT_TRUE(waitUntil([&] {
            for (const quint32 window : session.windowsOf(viewer->processId())) {
                if (session.windowName(window) == QStringLiteral("도면 열기"))
                    return session.activeWindow() == window;
            }
            return false;
        })) << "the file dialog";
        testenv::pumpEvents(300);
        ASSERT_TRUE(session.type(path));
        ASSERT_TRUE(session.key(QStringLiteral("Return")));
    }

    testenv::X11Session session;
    QProcessEnvironment environment;
    testenv::ChildProcesses processes;
    QProcess* viewer = nullptr;
    static constexpr QRgb kGreen = 0x00FF00;
};

}  // namespace

TEST_F(ViewerWindow, ARestoredWindowCannotBeMadeSmallerThan1000By750) {
    const quint32 window = startViewer();
    ASSERT_TRUE(isMaximised(window));
    // The window manager's title bar, double-clicked, restores the window.
    const QRect maximised = session.windowGeometry(window);
    ASSERT_TRUE(
        session.xdotool({QStringLiteral("mousemove"), QString::number(maximised.center().x()),
                         QString::number(maximised.top() / 2), QStringLiteral("click"),
                         QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                         QStringLiteral("80"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([&] { return !isMaximised(window); }));
    const QRect restored = session.windowGeometry(window);
    EXPECT_EQ(restored.size(), QSize(1000, 750)) << "restored to its first, smallest size";
    EXPECT_EQ(restored.center(), QRect(QPoint(), session.screenSize()).center()) << "centred";

    EXPECT_EQ(resizedTo(window, 1200, 900), QSize(1200, 900));
    EXPECT_EQ(resizedTo(window, 999, 800), QSize(1000, 800)) << "one pixel too narrow";
    EXPECT_EQ(resizedTo(window, 1100, 749), QSize(1100, 750)) << "one pixel too low";
    EXPECT_EQ(resizedTo(window, 1000, 750), QSize(1000, 750));
    EXPECT_EQ(resizedTo(window, 640, 480), QSize(1000, 750));
}

TEST_F(ViewerWindow, OpensADrawingFromTheMenuAndLooksFinished) {
    const quint32 window = startViewer();
    ASSERT_EQ(pixelsOf(kGreen), 0);
    openFromTheMenu(drawing(QStringLiteral("first drawing.dxf")));
    ASSERT_TRUE(waitUntil([&] { return pixelsOf(kGreen) > 50000; })) << "the drawing is shown";
    EXPECT_TRUE(waitUntil([&] { return session.activeWindow() == window; }));
    EXPECT_TRUE(isMaximised(window));

    const QImage screen = session.screenshot(QStringLiteral(MRCAD_SCREENSHOT_DIR) +
                                             QStringLiteral("/mrcad-main-window.png"));
    // Below the title bar: the menu bar, then the toolbars with their blue, green and orange
    // pictures on a light band, then the black drawing area.
    const QRect client = session.windowGeometry(window);
    const QRect bars(client.left(), client.top(), client.width(), 60);
    EXPECT_GT(pixelsOf(0x1F6FD1, bars), 150) << "the icons' blue";
    EXPECT_GT(pixelsOf(0xF07C1A, bars), 30) << "the snap toggles' orange";
    EXPECT_GT(screen.pixelColor(client.right() - 5, client.top() + 40).lightness(), 180);
    EXPECT_EQ(screen.pixelColor(client.center()).rgb() & 0xFFFFFF, 0u);
}

TEST_F(ViewerWindow, ALineDrawnWithTwoClicksIsSavedInTheDrawing) {
    const quint32 window = startViewer();
    const QString path = drawing(QStringLiteral("to draw on.dxf"));
    openFromTheMenu(path);
    ASSERT_TRUE(waitUntil([&] { return pixelsOf(kGreen) > 50000; }));
    ASSERT_TRUE(waitUntil([&] { return session.activeWindow() == window; }));

    // The draw menu's line by its access keys; two clicks in the drawing.
    ASSERT_TRUE(session.key(QStringLiteral("alt+d")));
    testenv::pumpEvents(300);
    ASSERT_TRUE(session.key(QStringLiteral("l")));
    testenv::pumpEvents(300);
    const QRect client = session.windowGeometry(window);
    const QPoint from = client.topLeft() + QPoint(200, 400);
    const QPoint to = from + QPoint(400, -200);
    ASSERT_TRUE(session.click(from));
    testenv::pumpEvents(200);
    ASSERT_TRUE(session.click(to));
    testenv::pumpEvents(200);
    ASSERT_TRUE(session.key(QStringLiteral("Escape")));
    testenv::pumpEvents(200);
    ASSERT_TRUE(session.key(QStringLiteral("ctrl+s")));

    QStringList lines;
    ASSERT_TRUE(waitUntil([&] {
        lines = linesIn(path);
        return lines.size() == 2;
    })) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("0.000 0.000 100.000 100.000")) << "the drawing's own line";
    // The new one runs as the clicks did: twice as far right as up, the screen's y turned over.
    const QStringList drawn = lines[1].split(u' ');
    ASSERT_EQ(drawn.size(), 4);
    const double dx = drawn[2].toDouble() - drawn[0].toDouble();
    const double dy = drawn[3].toDouble() - drawn[1].toDouble();
    EXPECT_GT(dx, 0);
    EXPECT_NEAR(dy / dx, 0.5, 0.02) << lines[1].toStdString();
}

TEST_F(ViewerWindow, BringsItselfToTheFrontOnceAboutThreeSecondsAfterItsStart) {
    processes.start(QStringLiteral("xmessage"), {QStringLiteral("another window")}, environment);
    quint32 other = 0;
    ASSERT_TRUE(waitUntil([&] {
        other = session
                    .run({QStringLiteral("xdotool"), QStringLiteral("search"),
                          QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                          QStringLiteral("Xmessage")})
                    .trimmed()
                    .toUInt();
        return other != 0;
    }));
    const auto activateOther = [&] {
        return session.xdotool(
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other)});
    };

    QElapsedTimer started;
    started.start();
    const quint32 window = startViewer();
    // The other program takes the front back before the viewer's timer runs out.
    ASSERT_TRUE(activateOther());
    ASSERT_EQ(session.activeWindow(), other);
    ASSERT_LT(started.elapsed(), 2500) << "the viewer took too long to come up";

    ASSERT_TRUE(waitUntil([&] { return session.activeWindow() == window; }, 5000));
    EXPECT_GT(started.elapsed(), 2500) << "not before the timer";
    // Once: given the front again, after what the viewer asked for has surely been carried out,
    // the other program keeps it.
    testenv::pumpEvents(1500);
    ASSERT_TRUE(activateOther());
    testenv::pumpEvents(4000);
    EXPECT_EQ(session.activeWindow(), other);
}
