// The view commands: zoom window, previous view, the pan tool and regenerate, as the member
// drives them over the view.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "cadeditor/view/CadView.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/cadeditor/ToolDriver.h"

using namespace harness;

namespace {

// Runs view commands through a ToolDriver and checks the view's scale and centre, or the pixels it
// draws. The view tests take Shown snapshots between commands, then step back through ZoomPrevious
// and compare each result with the matching snapshot. The order of commands matters there, since
// each step back relies on the history left by the commands before it. The picture test renders
// frames itself and compares the colour at their centre.
struct Shown {
    double scale;
    cad::Point2 center;
};

// Copies the numbers out, so a snapshot keeps its values while later commands change the transform
// that viewTransform() refers to.
Shown shown(cad::CadEditor& editor) {
    const cad::ViewTransform& view = editor.view().viewTransform();
    return {view.scale(), view.center()};
}

void expectShown(cad::CadEditor& editor, const Shown& expected, const char* what) {
    const Shown now = shown(editor);
    EXPECT_DOUBLE_EQ(now.scale, expected.scale) << what;
    EXPECT_NEAR(now.center.x, expected.center.x, 1e-9) << what;
    EXPECT_NEAR(now.center.y, expected.center.y, 1e-9) << what;
}

void wheel(cad::CadView& view, int steps) {
    for (int i = 0; i < steps; ++i) {
        // An angle delta of 120 is one notch of an ordinary wheel, in eighths of a degree.
        // sendEvent delivers it before returning, so the caller can read the new scale at once.
        QWheelEvent event(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &event);
    }
}

}  // namespace

// Each zoom and pan can be taken back, newest first: a run of wheel steps as one, at most ten.
TEST(cadViewCommands, PreviousViewTakesBackZoomsAndPansNewestFirst) {
    ToolDriver d;
    const Shown start = shown(d.editor);
    d.command(QStringLiteral("ZoomIn"));
    const Shown zoomedIn = shown(d.editor);
    wheel(d.editor.view(), 3);
    const Shown wheeled = shown(d.editor);
    // Stops the test if the wheel did not zoom in, as the later steps back could not then tell the
    // two views apart.
    ASSERT_GT(wheeled.scale, zoomedIn.scale);
    d.command(QStringLiteral("Pan"));
    // The drag passes through three points, yet a single ZoomPrevious must undo all of it.
    d.drag({{0, 0}, {2, 0}, {5, 1}});
    d.key(Qt::Key_Escape);
    EXPECT_TRUE(d.idle());
    EXPECT_NE(shown(d.editor).center.x, wheeled.center.x) << "the pan tool moved the drawing";

    d.command(QStringLiteral("ZoomPrevious"));
    expectShown(d.editor, wheeled, "before the pan");
    d.command(QStringLiteral("ZoomPrevious"));
    expectShown(d.editor, zoomedIn, "before the wheel, its steps as one");
    d.command(QStringLiteral("ZoomPrevious"));
    expectShown(d.editor, start, "before the first zoom");
    d.command(QStringLiteral("ZoomPrevious"));
    expectShown(d.editor, start, "nothing older");
    EXPECT_TRUE(d.history().contains(QStringLiteral("이전 화면이 없습니다")));

    // The history is empty here, so the count below comes from these twelve zooms alone, two more
    // than it keeps.
    for (int i = 0; i < 12; ++i)
        d.command(QStringLiteral("ZoomOut"));
    int previous = 0;
    // The bound of 20 ends the loop even if hasPreviousView() stays true.
    while (d.editor.view().hasPreviousView() && previous < 20) {
        d.command(QStringLiteral("ZoomPrevious"));
        ++previous;
    }
    EXPECT_EQ(previous, cad::CadView::kViewHistory);
}

// Two corners typed or picked: the view shows what lies between them, as large as it fits.
TEST(cadViewCommands, ZoomWindowShowsTheWindowWhole) {
    ToolDriver d;
    d.command(QStringLiteral("ZoomWindow"));
    d.type(QStringLiteral("10,10"));
    d.click({30, 15});
    EXPECT_TRUE(d.idle());
    const cad::ViewTransform& view = d.editor.view().viewTransform();
    const QSize pixels = d.editor.view().size();
    // The window runs from 10,10 to 30,15, so it is 20 wide and 5 high with its centre at 20,12.5.
    // The smaller ratio is the largest scale at which both sides fit.
    EXPECT_DOUBLE_EQ(view.scale(), std::min(pixels.width() / 20.0, pixels.height() / 5.0));
    EXPECT_NEAR(view.center().x, 20, 1e-9);
    EXPECT_NEAR(view.center().y, 12.5, 1e-9);
    d.command(QStringLiteral("ZoomPrevious"));
    // The reference taken before ZoomPrevious reads the restored scale here.
    EXPECT_DOUBLE_EQ(view.scale(), 10) << "back to the view before";
}

// A picture changed on disk shows after a regeneration, not before.
TEST(cadViewCommands, RegenerateReadsThePicturesAgain) {
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("site.png"));
    const auto paint = [&](QColor colour) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(picture));
    };
    paint(Qt::red);
    fixtures::Drawing drawing;
    // Each of the 8 by 8 pixels spans one drawing unit, so the picture covers 0,0 to 8,8. Group
    // 340 names the IMAGEDEF whose handle is B1, which holds the path.
    drawing.entities = fixtures::groups({{0, "IMAGE"},
                                         {8, "0"},
                                         {10, "0"},
                                         {20, "0"},
                                         {11, "1"},
                                         {21, "0"},
                                         {12, "0"},
                                         {22, "1"},
                                         {13, "8"},
                                         {23, "8"},
                                         {340, "B1"}});
    drawing.objects = fixtures::groups(
        {{0, "IMAGEDEF"}, {5, "B1"}, {1, picture.toStdString()}, {10, "8"}, {20, "8"}});
    ToolDriver d;
    d.load(drawing);
    d.command(QStringLiteral("ZoomExtents"));
    // Renders a new frame on each call, so an old colour comes from the picture the editor holds
    // and not from an earlier frame. The mask drops alpha: opaque red 0xFFFF0000 becomes 0xFF0000.
    const auto centreColour = [&] {
        QImage frame(d.editor.view().size(), QImage::Format_ARGB32_Premultiplied);
        d.editor.view().renderFrame(frame);
        return QColor(frame.pixel(frame.rect().center())).rgb() & 0xFFFFFF;
    };
    EXPECT_EQ(centreColour(), 0xFF0000u);
    paint(Qt::blue);
    EXPECT_EQ(centreColour(), 0xFF0000u) << "kept from the last reading";
    d.command(QStringLiteral("Regen"));
    EXPECT_EQ(centreColour(), 0x0000FFu);
}
