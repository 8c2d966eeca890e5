// Tools driven by real input on a real X server: xdotool moves the pointer, clicks and types,
// the window manager gives the control its window and focus.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>

#include "cadeditor/CadEditor.h"
#include "cadeditor/document/Document.h"
#include "cadeditor/tools/ToolManager.h"
#include "cadeditor/view/CadView.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/common/EventWait.h"
#include "tests/common/X11Environment.h"

using cad::Point2;

namespace {

// Holds one shown control whose view has a known scale and centre, so that world points can be
// turned into pointer positions on the X screen. A failed ASSERT in click or type ends only that
// method, and the calling test runs on.
class RealInput {
public:
    RealInput() {
        // At 10 pixels a unit, 900 by 700 pixels can show at most 90 by 70 units around the
        // origin. Points used by the tests have to stay inside that, or the pointer lands off the
        // view.
        editor.resize(900, 700);
        editor.ProcessXML(harness::commands(QStringLiteral(
            "HideInterface, Explorer, off, Properties, off, Favorites, off, Commandline, off")));
        editor.show();
        // xdotool's keys go to the window with the focus, so input must wait until the window
        // manager has made this one active.
        testenv::waitUntil([&] { return testenv::x11().activeWindow() == editor.winId(); });
        testenv::pumpEvents(100);
        cad::CadView& view = editor.view();
        // The viewport is taken after the window is shown and the panels are off, when the view
        // has its real size. A stale size would shift every click.
        view.viewTransform().setViewport(view.size());
        view.viewTransform().setScale(10);
        view.viewTransform().setCenter({});
        view.invalidate();
    }

    QPoint onScreen(Point2 world) {
        cad::CadView& view = editor.view();
        return view.mapToGlobal(view.viewTransform().toScreen(world).toPoint());
    }
    void click(Point2 world) {
        const QPoint at = onScreen(world);
        // The pointer moves first and the events are pumped, so the view can handle the motion
        // before the button press arrives.
        ASSERT_TRUE(testenv::x11().mouseMove(at));
        testenv::pumpEvents(50);
        ASSERT_TRUE(testenv::x11().click(at));
        testenv::pumpEvents(100);
    }
    void type(const QString& text) {
        // "--": a text may begin with a minus.
        ASSERT_TRUE(testenv::x11().xdotool({QStringLiteral("type"), QStringLiteral("--delay"),
                                            QStringLiteral("20"), QStringLiteral("--"), text}));
        ASSERT_TRUE(testenv::x11().key(QStringLiteral("Return")));
        testenv::pumpEvents(150);
    }

    cad::CadEditor editor;
};

}  // namespace

TEST(cadToolsX11, LineAndRectangleByRealClicksAndKeys) {
    RealInput input;
    cad::Document& doc = input.editor.document();
    input.editor.ProcessXML(harness::commands(QStringLiteral("Endpoint, on")));
    // Typed over the view with nothing running: the word starts the command.
    input.click({-30, -25});
    input.type(QStringLiteral("line"));
    input.type(QStringLiteral("0,0"));
    input.type(QStringLiteral("20,0"));
    // The third point lies about 102 pixels from the first line's start. The segment drawn to it
    // is the second of the three lines.
    input.click({0.3, 10.2});   // not near an end: the point clicked
    // This is 0.4 and 0.3 units off (20, 0), a distance of 0.5 units or 5 pixels. Without the snap
    // the end would stay near 20.4, so the exact comparisons below prove it.
    input.click({20.4, -0.3});  // near the first line's end: snapped onto it
    ASSERT_TRUE(testenv::x11().key(QStringLiteral("Escape")));
    testenv::waitUntil([&] { return input.editor.tools().isIdle(); });
    ASSERT_EQ(doc.modelSpace().size(), 3u);
    const auto* closing = cad::entityCast<cad::LineEntity>(doc.modelSpace()[2].get());
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->end.x, 20.0);
    EXPECT_EQ(closing->end.y, 0.0);

    input.type(QStringLiteral("rectangle"));
    input.type(QStringLiteral("-25,5"));
    // Relative to the first corner: -25 + 10 = -15 and 5 + 8 = 13, which is the opposite corner,
    // vertices[2].
    input.type(QStringLiteral("@10,8"));
    ASSERT_EQ(doc.modelSpace().size(), 4u);
    const auto* rectangle = cad::entityCast<cad::PolylineEntity>(doc.modelSpace()[3].get());
    ASSERT_TRUE(rectangle);
    EXPECT_EQ(rectangle->vertices[2].p.x, -15.0);
    EXPECT_EQ(rectangle->vertices[2].p.y, 13.0);

    // What the screen shows: the rectangle's top edge in the drawing's white.
    testenv::pumpEvents(200);
    const QImage screen = testenv::x11().screenshot();
    const QPoint top = input.onScreen({-20, 13});
    auto brightest = [&](QPoint at) {  // an antialiased line may share out over two rows
        return std::max({qGray(screen.pixel(at + QPoint(0, -1))), qGray(screen.pixel(at)),
                         qGray(screen.pixel(at + QPoint(0, 1)))});
    };
    EXPECT_GT(brightest(top), 100);
    // The rectangle is 8 units or 80 pixels high, so 12 pixels below its top edge lies well
    // between the edges, where only background shows.
    EXPECT_LT(brightest(top + QPoint(0, 12)), 40);
}

TEST(cadToolsX11, TrimByRealClicksThenUndoAndRedoByKeys) {
    RealInput input;
    cad::Document& doc = input.editor.document();
    input.click({-30, -25});  // the view takes the keys
    input.type(QStringLiteral("line"));
    input.type(QStringLiteral("-20,0"));
    input.type(QStringLiteral("20,0"));
    ASSERT_TRUE(testenv::x11().key(QStringLiteral("Return")));
    input.type(QStringLiteral("circle"));
    input.type(QStringLiteral("0,0"));
    input.type(QStringLiteral("5"));
    ASSERT_EQ(doc.modelSpace().size(), 2u);

    input.type(QStringLiteral("trim"));
    ASSERT_TRUE(testenv::x11().key(QStringLiteral("Return")));  // every object cuts
    // The circle of radius 5 crosses the line at x = -5 and x = 5, and the click at x = 2 picks
    // the piece between them. What remains is two lines and the circle, three entities.
    input.click({2, 0});                                        // the piece inside the circle
    ASSERT_TRUE(testenv::x11().key(QStringLiteral("Return")));
    testenv::waitUntil([&] { return input.editor.tools().isIdle(); });
    ASSERT_EQ(doc.modelSpace().size(), 3u);
    // Ends are ordered by min and max and the pieces are sorted, so the check depends neither on
    // the direction of a line nor on the order of the pieces.
    std::vector<std::pair<double, double>> pieces;
    for (const auto& e : doc.modelSpace())
        if (const auto* line = cad::entityCast<cad::LineEntity>(e.get()))
            pieces.emplace_back(std::min(line->start.x, line->end.x),
                                std::max(line->start.x, line->end.x));
    std::sort(pieces.begin(), pieces.end());
    EXPECT_EQ(pieces, (std::vector<std::pair<double, double>>{{-20, -5}, {5, 20}}));

    // One undo must bring back the single line, so the whole trim has to be one step on the stack.
    ASSERT_TRUE(testenv::x11().key(QStringLiteral("ctrl+z")));
    testenv::waitUntil([&] { return doc.modelSpace().size() == 2u; });
    EXPECT_EQ(doc.modelSpace().size(), 2u) << "the line whole again";
    ASSERT_TRUE(testenv::x11().key(QStringLiteral("ctrl+y")));
    testenv::waitUntil([&] { return doc.modelSpace().size() == 3u; });
    EXPECT_EQ(doc.modelSpace().size(), 3u);
}
