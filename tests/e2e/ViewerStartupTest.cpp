// mrcad started as a desktop starts it: real processes on an X server of the test's own with a
// window manager, the test's own runtime and data folders, and an outside program that listens
// for the opened-file notification.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <functional>
#include <memory>

#include "tests/common/ChildProcesses.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/X11Session.h"
#include "tests/platform/PeerProcess.h"

using testenv::waitUntil;

namespace {

// The tests start mrcad one or more times on one X session and compare what an outsider can see:
// window states, the number of pixels in a drawing's colour, exit codes and the log. The usual
// path is startFirst for the instance that stays, then runToEnd for a later start that hands its
// parameters over and ends. Both go through start, which keeps the processes in order, so
// viewers[0] is the first instance. The log is shared by all processes of a test, and its lines
// tell which role each start took.
const QString kCaption = QStringLiteral("미르캐드");
// A start that hands over to a running instance logs the line of at-signs. One that goes on by
// itself, as the first instance or as a conversion, logs the line of dollar signs.
const QString kAtSigns(45, u'@');
const QString kDollarSigns(23, u'$');

class ViewerStartup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.isRunning());
        environment = session.environmentFor(QProcessEnvironment::systemEnvironment());
        // The log's path is the same in each test, so an older log would add its lines to those
        // compared here. It does not matter if there is none yet.
        QFile::remove(logPath());
    }

    QProcess& start(const QStringList& arguments = {}) {
        return viewers.start(QStringLiteral(MRCAD_PATH), arguments, environment);
    }

    // The process's window with the given caption (the main window's followed by the name of
    // the drawing it shows), once the window manager manages it.
    quint32 windowOf(const QProcess& viewer, const QString& caption = kCaption) {
        quint32 found = 0;
        // The longer form, caption, " - " and name, is accepted only when the main window is asked
        // for; another caption must match exactly. The answer is 0 if no such window comes in
        // time.
        waitUntil([&] {
            for (const quint32 window : session.windowsOf(viewer.processId())) {
                const QString name = session.windowName(window);
                if (name == caption ||
                    (caption == kCaption && name.startsWith(kCaption + QStringLiteral(" - "))))
                    found = window;
            }
            return found != 0;
        });
        return found;
    }

    // The main window of a first instance, up and active.
    quint32 startFirst(const QStringList& arguments = {}) {
        QProcess& first = start(arguments);
        const quint32 window = windowOf(first);
        // An ASSERT cannot be used in a function that returns a value, so after a failure the test
        // goes on with the window 0.
        EXPECT_NE(window, 0u);
        EXPECT_TRUE(waitUntil([&] { return session.activeWindow() == window; }));
        return window;
    }

    // Runs a start that is expected to end; answers how long it took, in milliseconds.
    qint64 runToEnd(const QStringList& arguments) {
        QElapsedTimer took;
        // The clock starts before the process does, so the time includes loading the program, as a
        // member would feel it.
        took.start();
        QProcess& viewer = start(arguments);
        EXPECT_TRUE(viewer.waitForFinished(10000));
        const qint64 elapsed = took.elapsed();
        EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(viewer.exitCode(), 0);
        return elapsed;
    }

    bool isMaximised(quint32 window) const {
        // The window manager keeps height and width as separate states; a window maximised in one
        // direction only does not count.
        const QStringList state = session.windowState(window);
        return state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")) &&
               state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
    }
    bool isMinimised(quint32 window) const {
        return session.windowState(window).contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
    }

    static QString logPath() {
        return qEnvironmentVariable("XDG_DATA_HOME") +
               QStringLiteral("/Orvelle/Miruon/Log/mrcad.log");
    }
    // The texts of the log's lines, without their time stamps.
    static QStringList logTexts() {
        QStringList texts;
        for (const QString& line :
             QString::fromUtf8(testenv::readFile(logPath())).split(QStringLiteral("\r\n"))) {
            // The first 20 characters are the time stamp and the space after it. The text after
            // the last line end is empty and is left out.
            if (!line.isEmpty())
                texts.append(line.mid(20));
        }
        return texts;
    }

    // A drawing of one filled square in the colour `aci` (1 red, 3 green).
    static QString drawing(const QString& name, int aci = 3) {
        const QString path = testenv::root() + QStringLiteral("/drawings/") + name;
        // DXF is pairs of lines, a group code and its value. The corners are (0,0), (100,0),
        // (0,100) and (100,100): a SOLID takes its last two crosswise, and in ring order they
        // would give a bow tie instead of a square. Code 62 holds the colour. A second call with
        // the same name overwrites the first drawing.
        testenv::writeFile(path, QStringLiteral("0\nSECTION\n2\nENTITIES\n0\nSOLID\n8\n0\n62\n%1\n"
                                                "10\n0\n20\n0\n11\n100\n21\n0\n12\n0\n22\n100\n"
                                                "13\n100\n23\n100\n0\nENDSEC\n0\nEOF\n")
                                     .arg(aci)
                                     .toLatin1());
        return path;
    }

    // Pixels of exactly this colour on the screen: a drawing shown in a window.
    int pixelsOf(QRgb colour) const {
        // In this format a scan line is an array of QRgb, which the cast below needs. The top byte
        // carries no colour and is masked out. Blended pixels at an edge do not count.
        const QImage screen = session.screenshot().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < screen.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
            for (int x = 0; x < screen.width(); ++x)
                count += (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
        }
        return count;
    }
    static constexpr QRgb kGreen = 0x00FF00;
    static constexpr QRgb kRed = 0xFF0000;
    // The square fills a good part of a maximised window once it is shown.
    static constexpr int kShown = 100000;

    testenv::X11Session session;
    QProcessEnvironment environment;
    // Declared after the session and therefore destroyed before it, while the X server of these
    // processes is still there.
    testenv::ChildProcesses viewers;
};

}  // namespace

TEST_F(ViewerStartup, ASecondStartWithADrawingRestoresTheMinimisedFirstWhichLoadsIt) {
    const quint32 first = startFirst();
    // Nothing else on the screen has this exact green, so the count below comes from the drawing
    // alone.
    ASSERT_EQ(pixelsOf(kGreen), 0);
    ASSERT_TRUE(session.xdotool({QStringLiteral("windowminimize"), QString::number(first)}));
    ASSERT_TRUE(waitUntil([&] { return isMinimised(first); }));

    // Spaces, Korean letters, quotes and an ampersand must all survive the way from the second
    // process to the first.
    const qint64 took = runToEnd({drawing(QStringLiteral("한글 도면 \"1\" & 2.dxf"))});
    EXPECT_LT(took, 1000);
    RecordProperty("second_start_ms", int(took));

    EXPECT_TRUE(waitUntil([&] { return session.activeWindow() == first; }));
    EXPECT_FALSE(isMinimised(first));
    // Restoring must bring back the maximised state as well, not just make the window visible.
    EXPECT_TRUE(isMaximised(first));
    EXPECT_TRUE(waitUntil([&] { return pixelsOf(kGreen) > kShown; })) << "the drawing is shown";
    EXPECT_EQ(logTexts(), QStringList({kDollarSigns, kAtSigns}));
}

TEST_F(ViewerStartup, ASecondStartHandsAllItsParametersOverAndTheFirstLoadsTheFirstOfThem) {
    startFirst();
    // Three parameters, because two would ask for a conversion. The green drawing comes first, so
    // red on the screen would mean that a later one was loaded.
    runToEnd({drawing(QStringLiteral("green.dxf"), 3), drawing(QStringLiteral("red.dxf"), 1),
              drawing(QStringLiteral("also red.dxf"), 1)});
    EXPECT_TRUE(waitUntil([&] { return pixelsOf(kGreen) > kShown; }));
    EXPECT_EQ(pixelsOf(kRed), 0);
    EXPECT_EQ(logTexts(), QStringList({kDollarSigns, kAtSigns}));
}

TEST_F(ViewerStartup, ASecondStartWithoutParametersBringsTheFirstToTheFront) {
    const quint32 first = startFirst({drawing(QStringLiteral("green.dxf"))});
    ASSERT_TRUE(waitUntil([&] { return pixelsOf(kGreen) > kShown; }));
    // A window of another program takes the focus, so that the first instance has to win it back
    // and is not active merely for being alone.
    QProcess other;
    other.setProcessEnvironment(environment);
    other.start(QStringLiteral("xmessage"), {QStringLiteral("another window")});
    ASSERT_TRUE(waitUntil([&] {
        const quint32 active = session.activeWindow();
        return active != 0 && active != first;
    }));
    ASSERT_TRUE(session.xdotool({QStringLiteral("windowminimize"), QString::number(first)}));
    ASSERT_TRUE(waitUntil([&] { return isMinimised(first); }));

    const qint64 took = runToEnd({});
    EXPECT_LT(took, 1000);
    RecordProperty("second_start_ms", int(took));

    EXPECT_TRUE(waitUntil([&] { return session.activeWindow() == first; }));
    EXPECT_FALSE(isMinimised(first));
    EXPECT_TRUE(isMaximised(first));
    EXPECT_EQ(logTexts(), QStringList({kDollarSigns, kAtSigns}));
    // Nothing was loaded: the drawing is still shown, and no error box came up.
    EXPECT_TRUE(waitUntil([&] { return pixelsOf(kGreen) > kShown; }));
    // An error box would be a second window of the same process, so the list must hold the main
    // window and nothing else.
    EXPECT_EQ(session.windowsOf(viewers[0].processId()), std::vector<quint32>{first});
    other.kill();
    other.waitForFinished();
}

TEST_F(ViewerStartup, ClosingTheMainWindowEndsTheProgramWithZeroAndLeavesTheList) {
    startFirst();
    // On a loaded machine the window manager can miss a key pressed the moment the window
    // became active: the member would press it again.
    bool finished = false;
    // Up to four presses with three seconds each; the loop stops as soon as the program has ended.
    for (int press = 0; press < 4 && !finished; ++press) {
        ASSERT_TRUE(session.xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")}));
        finished = viewers[0].waitForFinished(3000);
    }
    ASSERT_TRUE(finished);
    EXPECT_EQ(viewers[0].exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewers[0].exitCode(), 0);
    EXPECT_EQ(testenv::readFile(qEnvironmentVariable("XDG_RUNTIME_DIR") +
                                QStringLiteral("/orvelle/instances-mrcad.list")),
              QByteArray());
}

TEST_F(ViewerStartup, AKilledFirstInstanceLeavesTheNextStartToBeTheFirst) {
    startFirst();
    ::kill(pid_t(viewers[0].processId()), SIGKILL);
    // Until it is waited for, a killed process keeps its process id, and a start that looks for
    // that id could still find it. SIGKILL gave it no chance to tidy up after itself.
    viewers[0].waitForFinished();

    QProcess& next = start();
    EXPECT_NE(windowOf(next), 0u);
    EXPECT_FALSE(next.waitForFinished(1000)) << "it runs as the first instance";
    // The second line of dollar signs shows that the new start did not try to hand over to the
    // dead one.
    EXPECT_EQ(logTexts(), QStringList({kDollarSigns, kDollarSigns}));
}

TEST_F(ViewerStartup, TwoParametersConvertBesideARunningMainWindow) {
    const quint32 main = startFirst();
    // Taken before the conversion starts, to compare with afterwards: a conversion that activated
    // or restored the main window could change it.
    const QStringList stateBefore = session.windowState(main);

    const QString pdf = testenv::root() + QStringLiteral("/out put/a.pdf");
    // The space in the folder's name is part of the test: the output path has to arrive as one
    // parameter.
    QDir().mkpath(testenv::root() + QStringLiteral("/out put"));
    QProcess& conversion = start({drawing(QStringLiteral("a.dxf")), pdf});
    // This window is up only while the conversion runs, so it is looked for before the end is
    // awaited.
    EXPECT_NE(windowOf(conversion, QStringLiteral("PDF로 변환중...")), 0u);
    ASSERT_TRUE(conversion.waitForFinished(20000));
    EXPECT_EQ(conversion.exitCode(), 0);
    EXPECT_TRUE(testenv::readFile(pdf).startsWith("%PDF-"));

    EXPECT_EQ(session.windowState(main), stateBefore) << "the main window is not touched";
    EXPECT_EQ(viewers[0].state(), QProcess::Running);
    EXPECT_EQ(pixelsOf(kGreen), 0) << "nor loads the drawing";
    EXPECT_EQ(logTexts(), QStringList({kDollarSigns, kDollarSigns})) << "no line of at-signs";
}

TEST_F(ViewerStartup, EveryStartWithOneDrawingTellsTheOutsideProgram) {
    PeerProcess outside({QStringLiteral("window")}, QStringLiteral(VIEWER_PEER));
    // The listener must be ready before the first start, or a notification sent early would be
    // lost.
    ASSERT_EQ(outside.nextLine(), QStringLiteral("ready"));
    const QString first = drawing(QStringLiteral("첫 도면.dxf"));
    const QString second = drawing(QStringLiteral("second \"one\".dxf"));

    startFirst({first});
    runToEnd({second});
    // This file was not created. Neither this start nor the next one, with three parameters, may
    // lead to a notification.
    runToEnd({testenv::root() + QStringLiteral("/missing.dxf")});
    runToEnd({second, second, second});

    QStringList texts;
    // The first line may take two seconds, later ones half a second each. An empty line means that
    // nothing more came and ends the loop.
    for (QString line = outside.nextLine(2000); !line.isEmpty(); line = outside.nextLine(500)) {
        const QStringList fields = line.split(u' ');
        ASSERT_EQ(fields.size(), 4) << line.toStdString();
        EXPECT_EQ(fields[2], QStringLiteral("103"));
        // The fourth field is the text as hexadecimal UTF-16 with the low byte first; the opening
        // brace, for instance, arrives as 7b00.
        texts.append(
            QStringDecoder(QStringDecoder::Utf16LE)(QByteArray::fromHex(fields[3].toLatin1())));
    }
    // Quotes in a path are escaped: second "one".dxf must arrive as second \"one\".dxf, or the
    // text would not be valid JSON.
    const auto json = [](const QString& path) {
        return QStringLiteral("{\"ok\":true,\"filename\":\"%1\"}")
            .arg(QString(path).replace(u'"', QLatin1String("\\\"")));
    };
    EXPECT_EQ(texts, QStringList({json(first), json(second)}));
}

TEST_F(ViewerStartup, ARelativePathFromAnotherFolderOpensTheDrawingOfThatFolder) {
    // The first instance runs in the test's root, which holds a red drawing of the same name.
    drawing(QStringLiteral("rel.dxf"), 1);
    const QString testFolder = QDir::currentPath();
    // A child process inherits the folder of the test, and start has no parameter for one.
    // startFirst returns after it has looked for the window, so the folder can be set back right
    // away.
    QDir::setCurrent(testenv::root() + QStringLiteral("/drawings"));
    startFirst();
    QDir::setCurrent(testFolder);
    const QString elsewhere = testenv::root() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    // The same name, rel.dxf, now stands for a red drawing in the first instance's folder and a
    // green one here. The colour on the screen tells in which folder the path was resolved.
    QFile::rename(drawing(QStringLiteral("green.dxf"), 3), elsewhere + QStringLiteral("/rel.dxf"));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(elsewhere);
    second.start(QStringLiteral(MRCAD_PATH), {QStringLiteral("rel.dxf")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return pixelsOf(kGreen) > kShown; })) << "the drawing is shown";
    EXPECT_EQ(pixelsOf(kRed), 0) << "not the first instance's namesake";
}

// Answers on the command line, and the start without a display: no window, no Qt abort.
TEST(ViewerCommandLine, HelpVersionAndNoDisplayAnswerInWords) {
    struct Case {
        QStringList arguments;
        const char* display;  // nullptr: neither DISPLAY nor WAYLAND_DISPLAY
        int exitCode;
        QString out;  // what standard output begins with
        QString err;  // what standard error holds
    };
    const QString noDisplay = QStringLiteral(
        "mrcad needs a graphical desktop session, and neither DISPLAY nor WAYLAND_DISPLAY is "
        "set.\n");
    const QString drawing = testenv::root() + QStringLiteral("/plan.dxf");
    // The file exists, so a start with it fails for want of a display and not for want of a
    // drawing.
    testenv::writeFile(drawing, "0\nEOF\n");
    const Case cases[] = {
        {{QStringLiteral("--help")}, nullptr, 0, QStringLiteral("Usage: mrcad [DRAWING]\n"), {}},
        // A display that is not there: the answer comes before Qt would look for it.
        {{QStringLiteral("--help")}, ":97", 0, QStringLiteral("Usage: mrcad [DRAWING]\n"), {}},
        {{QStringLiteral("--version")},
         nullptr,
         0,
         QStringLiteral("mrcad " PROJECT_VERSION_TEXT "\n"),
         {}},
        {{drawing, QStringLiteral("--version")},
         ":97",
         0,
         QStringLiteral("mrcad " PROJECT_VERSION_TEXT "\n"),
         {}},
        {{}, nullptr, 1, {}, noDisplay},
        {{drawing}, nullptr, 1, {}, noDisplay},
        {{drawing, testenv::root() + QStringLiteral("/plan.pdf")},
         nullptr,
         1,
         {},
         noDisplay.chopped(1) + QStringLiteral(" mrcad-convert converts drawings without one.\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString() + " on " +
                     (c.display ? c.display : "no display"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A Qt platform set for the test run, such as offscreen, would stand in for the display
        // that these cases take away.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        if (c.display)
            environment.insert(QStringLiteral("DISPLAY"), QLatin1String(c.display));
        QProcess mrcad;
        mrcad.setProcessEnvironment(environment);
        mrcad.start(QStringLiteral(MRCAD_PATH), c.arguments);
        ASSERT_TRUE(mrcad.waitForFinished(10000));
        EXPECT_EQ(mrcad.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(mrcad.exitCode(), c.exitCode);
        const QString out = QString::fromLocal8Bit(mrcad.readAllStandardOutput());
        // An expected text has to be the beginning of the output, while an empty one demands no
        // output at all. Standard error is compared whole, so help and version must write nothing
        // there.
        EXPECT_TRUE(c.out.isEmpty() ? out.isEmpty() : out.startsWith(c.out)) << out.toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(mrcad.readAllStandardError()), c.err);
    }
}
