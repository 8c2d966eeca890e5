// The setup program's window, driven as a member would: it says what it installs and where,
// works with a progress bar, and ends with the outcome.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextLayout>
#include <vector>

#include "setup/window/SetupWindow.h"
#include "tests/common/EventWait.h"
#include "tests/common/TestEnvironment.h"
#include "tests/setup/SetupFixture.h"

namespace {

// What the labels say, as read: without the invisible marks that keep paths from breaking
// inside a name.
QString allText(const QWidget& window) {
    // findChildren also returns hidden labels, so a text found here need not be on screen.
    QString text;
    for (const QLabel* label : window.findChildren<QLabel*>())
        text += label->text() + u'\n';
    // Zero-width spaces and word joiners go and no-break spaces become plain ones, so that a path
    // can be found with contains().
    return text.remove(QChar(0x200B)).remove(QChar(0x2060)).replace(QChar(0x00A0), u' ');
}

// Compares the caption without its mnemonic '&'. A hidden button counts as absent, so nullptr
// means the window does not offer that action at the moment.
QPushButton* button(const QWidget& window, const QString& text) {
    for (QPushButton* candidate : window.findChildren<QPushButton*>()) {
        if (candidate->text().remove(u'&') == text && candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

// The outcomes a window reported, as they come.
class Outcomes {
public:
    // The connection has no context object that could end it, and the lambda holds `this`. The
    // window must therefore report nothing once this object is gone, and the object must stay
    // where it is.
    explicit Outcomes(setup::SetupWindow& window) {
        QObject::connect(&window, &setup::SetupWindow::outcome,
                         [this](bool ok) { m_outcomes.push_back(ok); });
    }
    // Waits for the first; whether it succeeded.
    bool wait() {
        testenv::waitUntil([&] { return !m_outcomes.empty(); }, 60000);
        // A timeout gives false just as a reported failure does. Only the first outcome counts,
        // even if more follow.
        return !m_outcomes.empty() && m_outcomes.front();
    }

private:
    std::vector<bool> m_outcomes;
};

class Window : public testing::Test {
protected:
    void SetUp() override {
        layout = setup::InstallLayout::current();
        program = testenv::root() + QStringLiteral("/MiruonSetup");
    }
    setup::InstallLayout layout;
    QString program;
};

// Goes through an installation by the window's own buttons, from the offer to the agent's first
// start.
TEST_F(Window, SaysWhatItInstallsWhereThenInstallsAndStartsTheAgent) {
    testsetup::makeTestSetupProgram(program, 2);
    // The window is given a pointer to the image, so the image is declared first and outlives it.
    const auto image = setup::SetupImage::load(program, testsetup::buildPublisher());
    setup::SetupWindow window(setup::SetupWindow::Mode::Install, &image, layout);
    ASSERT_TRUE(window.open());
    const QString before = allText(window);
    for (const QString& part :
         {QStringLiteral("미르온 1.0.0.1 설치"), QStringLiteral("Miruon"), QStringLiteral("reg"),
          layout.appPath, QStringLiteral("설치할 준비가 되었습니다.")}) {
        EXPECT_TRUE(before.contains(part)) << part.toStdString() << " in " << before.toStdString();
    }

    // Connected before the click, so that the outcome cannot be missed.
    Outcomes outcomes(window);
    ASSERT_NE(button(window, QStringLiteral("설치")), nullptr);
    button(window, QStringLiteral("설치"))->click();
    // The click has to return while the installation is still under way; the attempt to close
    // below depends on that.
    EXPECT_TRUE(window.isWorking());
    // A close request during the work must be turned down, or the installation would be left
    // halfway.
    window.close();
    EXPECT_TRUE(window.isVisible()) << "closed while installing";
    ASSERT_TRUE(outcomes.wait());
    EXPECT_TRUE(allText(window).contains(
        QStringLiteral("%1에 미르온 1.0.0.2 설치를 마쳤습니다.").arg(layout.appPath)));
    EXPECT_EQ(window.findChild<QProgressBar*>()->value(), 100);
    EXPECT_TRUE(QFileInfo(layout.program(QStringLiteral("Miruon"))).isExecutable());

    // The box offers to start the agent and is ticked from the outset, so simply closing the
    // window starts it.
    QCheckBox* start = window.findChild<QCheckBox*>();
    ASSERT_TRUE(start->isVisible());
    EXPECT_TRUE(start->isChecked());
    ASSERT_NE(button(window, QStringLiteral("닫기")), nullptr);
    button(window, QStringLiteral("닫기"))->click();
    EXPECT_FALSE(window.isVisible());
    // The agent is a process of its own and writes its record some time after the window has
    // closed, hence the wait. The record's second number is argc - 1, so 0 means it was started
    // without arguments, and the single element means it was started once.
    EXPECT_TRUE(testenv::waitUntil([] { return !testsetup::agentStarts().isEmpty(); }));
    EXPECT_EQ(testsetup::agentStarts(), QStringList{QStringLiteral("1.0.0.2 0")});
}

TEST_F(Window, ADamagedSetupProgramSaysSoAndInstallsNothing) {
    testsetup::makeTestSetupProgram(program, 1);
    QByteArray bytes = testenv::readFile(program);
    // The signature block is at the end of the file, so dropping one byte damages the block while
    // stub and payload stay whole.
    bytes.chop(1);
    testenv::writeFile(program, bytes);
    const auto image = setup::SetupImage::load(program, testsetup::buildPublisher());
    setup::SetupWindow window(setup::SetupWindow::Mode::Install, &image, layout);
    ASSERT_TRUE(window.open());
    const QString text = allText(window);
    EXPECT_TRUE(text.contains(QStringLiteral("손상되었거나 완전하지 않습니다")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("다시 내려받아")));
    EXPECT_EQ(button(window, QStringLiteral("설치")), nullptr);
    ASSERT_NE(button(window, QStringLiteral("닫기")), nullptr);
    button(window, QStringLiteral("닫기"))->click();
    // The check is on the vendor folder, above the application's own: a refused setup program must
    // not even create folders.
    EXPECT_FALSE(QFileInfo::exists(layout.vendorFolder));
}

TEST_F(Window, RemovesTheInstallationKeepingSettingsUnlessTicked) {
    testsetup::makeTestSetupProgram(program, 1);
    const auto image = setup::SetupImage::load(program, testsetup::buildPublisher());
    {
        setup::SetupWindow install(setup::SetupWindow::Mode::Install, &image, layout);
        ASSERT_TRUE(install.open());
        Outcomes outcomes(install);
        // Starts the work directly instead of through the button, since installing is only the
        // preparation here.
        install.start();
        ASSERT_TRUE(outcomes.wait());
        // With the box unticked the agent is not started, which the last check of this test relies
        // on.
        install.findChild<QCheckBox*>()->setChecked(false);
    }
    // Stands for a file written after the installation, which the payload knows nothing about.
    testenv::writeFile(layout.appPath + QStringLiteral("/Log/mrcad.log"), "viewer line\n");
    // Removal works from the installed layout alone, so there is no image to pass.
    setup::SetupWindow window(setup::SetupWindow::Mode::Uninstall, nullptr, layout);
    ASSERT_TRUE(window.open());
    EXPECT_TRUE(allText(window).contains(layout.appPath));
    QCheckBox* removeSettings = window.findChild<QCheckBox*>();
    ASSERT_TRUE(removeSettings->isVisible());
    // Unticked from the outset: settings and logs go only when the member asks for it.
    EXPECT_FALSE(removeSettings->isChecked());
    Outcomes outcomes(window);
    button(window, QStringLiteral("제거"))->click();
    ASSERT_TRUE(outcomes.wait());
    EXPECT_TRUE(allText(window).contains(QStringLiteral("미르온을 제거했습니다. 설정과 기록은")));
    // The two entries are the folder Log and the file Log/mrcad.log, so the installed programs,
    // skin and the rest are gone.
    EXPECT_EQ(testsetup::snapshot(layout.appPath).size(), 2u) << "the viewer's log alone";
    EXPECT_EQ(testenv::readFile(layout.appPath + QStringLiteral("/Log/mrcad.log")),
              "viewer line\n");
    EXPECT_TRUE(testsetup::agentStarts().isEmpty());
}

TEST(SetupWindowText, APathWrapsOnlyAfterASlash) {
    // The space and the hyphens are places where word wrapping would normally break a line; the
    // text must rule them out.
    const QString path =
        QStringLiteral("/home/a member/.local/share/long-folder-name-with-hyphens/Orvelle/Miruon");
    QFont font;
    // A size in pixels keeps the widths below meaningful whatever the screen's resolution.
    font.setPixelSize(13);
    for (const int width : {60, 120, 200, 320}) {
        SCOPED_TRACE(width);
        QTextLayout layout(setup::wrappableAtSlashes(path), font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << layout.text().mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        // With a single line the loop below would check nothing.
        ASSERT_GT(lines.size(), 1);
        // The last line is left out because the path ends in a name, not a slash. A zero-width
        // space after the slash is what allows the break and stays at the line's end, so it is
        // removed before the comparison.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            EXPECT_TRUE(lines[i].remove(QChar(0x200B)).endsWith(u'/')) << lines[i].toStdString();
        // Read back, it is the path.
        EXPECT_EQ(lines.join(QString())
                      .remove(QChar(0x200B))
                      .remove(QChar(0x2060))
                      .replace(QChar(0x00A0), u' '),
                  path);
    }
}

}  // namespace
