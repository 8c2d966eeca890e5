// The built setup program's window on a private X display, as a member meets it: in Korean,
// in the default skin's frame, and alone: a second setup program says so and ends.

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include "tests/common/EventWait.h"
#include "tests/common/IsolatedFolders.h"
#include "tests/common/ScreenText.h"
#include "tests/common/X11Environment.h"

namespace {

using testenv::waitUntil;

const QString kSetup = QStringLiteral(OUTPUT_DIR "/MiruonSetup");

testenv::X11Session& x11() {
    return testenv::X11Environment::session();
}

class SetupOnScreen : public testing::Test {
protected:
    void SetUp() override {
        environment = x11().environmentFor(QProcessEnvironment::systemEnvironment());
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    void TearDown() override {
        for (QProcess* process : {&first, &second}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    void start(QProcess& process, const QStringList& arguments = {}) {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(kSetup, arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    // The window of that title, once the window manager shows it.
    quint32 windowNamed(const QString& name, const QProcess& process) {
        quint32 found = 0;
        waitUntil([&] {
            for (const quint32 window : x11().windowsOf(process.processId()))
                if (x11().windowName(window) == name && !x11().windowGeometry(window).isEmpty())
                    found = window;
            return found != 0;
        });
        return found;
    }

    // The lines of `area` (in the window, the whole client area by default) as tesseract reads
    // them once painted, with light greys (buttons, the bar) flattened to the background.
    QStringList texts(quint32 window, const QStringList& awaited, QRect area = {}) {
        QStringList read;
        waitUntil(
            [&] {
                const QRect geometry = x11().windowGeometry(window);
                const QRect part = area.isEmpty() ? geometry.adjusted(1, 36, -1, -8)
                                                  : area.translated(geometry.topLeft());
                QImage picture =
                    x11().screenshot().copy(part).convertToFormat(QImage::Format_RGB32);
                for (int y = 0; y < picture.height(); ++y)
                    for (int x = 0; x < picture.width(); ++x)
                        if (qGray(picture.pixel(x, y)) > 170)
                            picture.setPixel(x, y, qRgb(255, 255, 255));
                read = testenv::screenTexts(testenv::readScreenText(picture));
                return std::all_of(awaited.begin(), awaited.end(), [&](const QString& text) {
                    return std::any_of(read.begin(), read.end(), [&](const QString& line) {
                        return testenv::readsAs(line, text) || line.contains(text);
                    });
                });
            },
            5000);
        return read;
    }

    testenv::IsolatedFolders folders;
    QProcessEnvironment environment;
    QProcess first;
    QProcess second;
};

}  // namespace

TEST_F(SetupOnScreen, TheWindowSpeaksKoreanInTheSkinsFrameAndASecondSetupSaysSoAndEnds) {
    start(first);
    const quint32 window = windowNamed(QStringLiteral("미르온 설치"), first);
    ASSERT_NE(window, 0u) << "no window came";
    const QRect geometry = x11().windowGeometry(window);
    EXPECT_EQ(geometry.size(), QSize(578, 420)) << "the skin's size for it";
    // Frameless for the window manager: the frame is the skin's own, from its picture.
    const QString hints = x11().windowProperty(window, QStringLiteral("_MOTIF_WM_HINTS"));
    EXPECT_EQ(hints.section(u'=', 1).split(u',').value(2).trimmed(), QStringLiteral("0x0"))
        << hints.toStdString();
    const QImage frame = QImage(QStringLiteral(SKIN_FOLDER "/Frame.png"));
    const QImage screen = x11().screenshot();
    EXPECT_EQ(screen.pixel(geometry.topLeft() + QPoint(20, 2)), frame.pixel(12, 2))
        << "the caption's blue";

    // Each text where the window's layout puts it: right of the icon, the status line and
    // inside each button.
    const struct {
        QRect area;  // in the window
        QString text;
    } expected[] = {
        {QRect(80, 50, 497, 30), QStringLiteral("미르온 1.0.0.1 설치")},
        {QRect(80, 78, 497, 22), QStringLiteral("이 사용자 계정에만 다음 프로그램을 설치합니다.")},
        {QRect(80, 228, 497, 36), QStringLiteral("미르온은 프로그램 메뉴에 추가되고, 로그인할 때 "
                                                 "함께 시작됩니다.")},
        {QRect(20, 344, 540, 22), QStringLiteral("설치할 준비가 되었습니다.")},
        {QRect(374, 376, 76, 18), QStringLiteral("설치")},
        {QRect(470, 376, 76, 18), QStringLiteral("취소")},
    };
    for (const auto& [area, text] : expected) {
        const QStringList read = texts(window, {text}, area);
        EXPECT_TRUE(read.size() == 1 && testenv::readsAs(read[0], text))
            << text.toStdString() << " read as " << read.join(u'|').toStdString();
    }
    const QString keep = qEnvironmentVariable("ORVELLE_SCREENSHOTS");
    if (!keep.isEmpty())
        screen.copy(geometry).save(keep + QStringLiteral("/setup-window.png"));

    // A second one, silent or with its window, ends at once and changes nothing.
    start(second, {QStringLiteral("/S")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(second.readAllStandardError()),
              QStringLiteral("MiruonSetup: another Miruon setup is running; wait until it has "
                             "ended, then start this one again\n"));
    start(second, {QStringLiteral("/Uninstall")});
    const quint32 box = windowNamed(QStringLiteral("미르온 설치"), second);
    ASSERT_NE(box, 0u) << "no box came";
    // Right of its icon, above its button.
    const QSize boxSize = x11().windowGeometry(box).size();
    const QStringList said = texts(box, {QStringLiteral("이미 실행 중입니다")},
                                   QRect(50, 0, boxSize.width() - 50, boxSize.height() - 45));
    EXPECT_TRUE(said.join(u' ').contains(QStringLiteral("이미 실행 중입니다")))
        << said.join(u'|').toStdString();
    x11().key(QStringLiteral("Return"));
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(first.state(), QProcess::Running) << "the first goes on";
}
