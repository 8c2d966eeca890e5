// Pixels of the view: entities drawn where the view puts them, on either background, zoom at
// the cursor, hidden layers, and the level of detail that turns tiny entities into pixels.

#include <gtest/gtest.h>

#include <QImage>

#include "cadeditor/document/Document.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/view/CadView.h"

using namespace cad;

namespace {

// The view is 100 x 100 pixels at one pixel per unit, centred on (50, 50), so world (x, y) lands
// on pixel (x, 100 - y). Tests call add(), fill in the geometry through the reference it returns,
// then call frame(), which hands the entities to the document and draws them.
class cadViewPixels : public testing::Test {
protected:
    cadViewPixels() : view(document, selection) {
        view.resize(100, 100);
        // The view is never shown, so no resize event tells the transform its size; it is set by
        // hand.
        view.viewTransform().setViewport(QSize(100, 100));
        view.viewTransform().setScale(1.0);
        view.viewTransform().setCenter({50, 50});
    }

    // The reference stays valid while the lists are moved about, because the entity lives on the
    // heap and only the pointer to it moves. The entity waits in `pending`, since its geometry is
    // not yet set when add() returns.
    template <typename T>
    T& add(int layer = 0) {
        auto e = std::make_unique<T>();
        e->layer = layer;
        T& ref = *e;
        EntityList list;
        list.push_back(std::move(e));
        pending.push_back(std::move(list));
        return ref;
    }
    void commit() {
        for (auto& list : pending)
            document.insertEntities(std::move(list));
        // Without this, a second frame() in the same test would pass on lists that were already
        // moved away.
        pending.clear();
    }
    QImage frame() {
        commit();
        // A new QImage has undefined contents, so the background the tests read has to come from
        // renderFrame().
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        view.renderFrame(image);
        return image;
    }
    static int brightness(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }
    // Something drawn within a pixel of (x, y).
    static bool inkNear(const QImage& image, int x, int y, bool onBlack = true) {
        // The 3 x 3 square allows for rounding and smoothed edges. The limits mirror each other:
        // 60 above black, or 60 below white (255 - 60 = 195). The point must lie at least one
        // pixel inside the image.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int g = brightness(image, x + dx, y + dy);
                if (onBlack ? g > 60 : g < 195)
                    return true;
            }
        return false;
    }

    // The view is built from the document and the selection, so both are declared before it: they
    // are constructed first and destroyed last.
    Document document;
    Selection selection;
    CadView view;
    std::vector<EntityList> pending;
};

}  // namespace

TEST_F(cadViewPixels, LineCircleArcAndTextAtTheirPlaces) {
    auto& line = add<LineEntity>();
    line.start = {10, 10};
    line.end = {90, 10};
    auto& circle = add<CircleEntity>();
    circle.center = {50, 50};
    circle.radius = 20;
    auto& arc = add<ArcEntity>();
    arc.center = {50, 50};
    arc.radius = 35;
    arc.startAngle = 0;
    arc.endAngle = 90;
    auto& text = add<TextEntity>();
    text.position = {5, 80};
    text.height = 10;
    text.text = QStringLiteral("HH");
    const QImage image = frame();
    // World y goes up: y 10 is the 90th row of a 100-pixel view centred on 50.
    EXPECT_TRUE(inkNear(image, 50, 90));
    EXPECT_FALSE(inkNear(image, 50, 85));
    EXPECT_FALSE(inkNear(image, 95, 90));
    EXPECT_TRUE(inkNear(image, 70, 50));   // circle, right
    EXPECT_TRUE(inkNear(image, 50, 30));   // circle, top
    EXPECT_FALSE(inkNear(image, 50, 50));  // centre
    EXPECT_TRUE(inkNear(image, 85, 50));   // arc at 0 degrees
    EXPECT_TRUE(inkNear(image, 50, 15));   // arc at 90 degrees
    EXPECT_FALSE(inkNear(image, 15, 50));  // no arc at 180 degrees
    EXPECT_FALSE(inkNear(image, 50, 85));  // nor at 270
    int textInk = 0, strayInk = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // The text stands at y 80 with a height of 10, so it fills rows 10 to 20; the box adds
            // a pixel on either side. The count below takes in just the corner with x under 30 and
            // y under 25, which keeps the line, circle and arc out of the stray ink.
            const bool inText = x >= 4 && x <= 25 && y >= 9 && y <= 21;
            if (brightness(image, x, y) > 100)
                (inText ? textInk : strayInk) += (y < 25 && x < 30);
        }
    EXPECT_GT(textInk, 20);
    EXPECT_EQ(strayInk, 0);
}

// The line is given no colour of its own, and the same entity is drawn twice: light on black, then
// dark on white after the switch.
TEST_F(cadViewPixels, BackgroundsAndColourSeven) {
    auto& line = add<LineEntity>();
    line.start = {0, 50};
    line.end = {100, 50};
    QImage image = frame();
    EXPECT_EQ(brightness(image, 5, 5), 0);
    EXPECT_GT(brightness(image, 30, 50), 100);
    view.setBlackBackground(false);
    image = frame();
    EXPECT_EQ(brightness(image, 5, 5), 255);
    EXPECT_LT(brightness(image, 30, 50), 150);
}

TEST_F(cadViewPixels, ZoomAtTheCursorKeepsThePointUnderIt) {
    auto& circle = add<CircleEntity>();
    circle.center = {30, 70};
    circle.radius = 2;
    // This is where the circle's centre appears before the zoom, pixel (30, 30), not the zoom
    // point, which is (20, 20).
    const QPointF cursor = view.viewTransform().toScreen({30, 70});
    const Point2 before = view.viewTransform().toWorld(QPointF(20, 20));
    view.zoomAt(QPointF(20, 20), 4.0);
    const Point2 after = view.viewTransform().toWorld(QPointF(20, 20));
    EXPECT_NEAR(before.x, after.x, 1e-12);
    EXPECT_NEAR(before.y, after.y, 1e-12);
    // The circle around the cursor spot grew fourfold there: radius 8 pixels.
    const QPointF centre = view.viewTransform().toScreen({30, 70});
    // Distances from the zoom point grow fourfold: 20 + (30 - 20) * 4 = 60. The circle's edge is
    // then at column 68, while columns 61 to 63 lie inside its outline and stay empty.
    EXPECT_NEAR(centre.x(), 20 + (cursor.x() - 20) * 4, 1e-9);
    const QImage image = frame();
    EXPECT_TRUE(inkNear(image, qRound(centre.x()) + 8, qRound(centre.y())));
    EXPECT_FALSE(inkNear(image, qRound(centre.x()) + 2, qRound(centre.y())));
}

TEST_F(cadViewPixels, ALayerTurnedOffIsNotDrawn) {
    const int off = document.ensureLayer(QStringLiteral("Hidden"));
    auto& line = add<LineEntity>(off);
    line.start = {0, 50};
    line.end = {100, 50};
    // Drawing the line once while the layer is on shows that the switch is what removes it in the
    // second frame.
    EXPECT_TRUE(inkNear(frame(), 50, 50));
    document.setLayerVisible(off, false);
    EXPECT_FALSE(inkNear(frame(), 50, 50));
}

TEST_F(cadViewPixels, EntitiesSmallerThanAPixelCostAPixel) {
    for (int i = 0; i < 400; ++i) {
        auto& c = add<CircleEntity>();
        // The grid has 20 columns and 20 rows, 4 units apart; i / 20 is an integer division that
        // gives the row. A circle is 0.4 pixels across.
        c.center = {10 + (i % 20) * 4.0, 10 + (i / 20) * 4.0};
        c.radius = 0.2;
    }
    const QImage image = frame();
    // Every circle is counted as drawn, so none was dropped for being too small.
    EXPECT_EQ(view.lastDrawnCount(), 400u);
    EXPECT_TRUE(inkNear(image, 10, 90));
    // World (12, 12) is two units from the nearest columns and rows at 10 and 14, and the search
    // reaches one pixel, so it touches none of the circles.
    EXPECT_FALSE(inkNear(image, 12, 88));  // between two of them
}

// The block inserts itself twice, so following the inserts without a stop would double the work at
// every level and never end.
TEST_F(cadViewPixels, ABlockThatInsertsItselfIsDrawnOnce) {
    const int block = document.ensureBlock(QStringLiteral("LOOP"));
    for (int i = 0; i < 2; ++i) {
        auto self = std::make_unique<InsertEntity>();
        self->block = block;
        self->position = {1.0 * i, 0};
        document.block(block).entities.push_back(std::move(self));
    }
    auto line = std::make_unique<LineEntity>();
    line->start = {0, 0};
    line->end = {50, 50};
    // The line goes straight into the block and not through insertEntities(), so its bounds are
    // computed here, after both ends are set.
    document.updateBounds(*line);
    document.block(block).entities.push_back(std::move(line));
    auto& insert = add<InsertEntity>();
    insert.block = block;
    // The insert shifts the block's line to run from (20, 20) to (70, 70). It passes world (45,
    // 45), which is pixel (45, 55).
    insert.position = {20, 20};
    const QImage image = frame();
    // The insert, its block's two inserts (cut short at the loop) and the line.
    EXPECT_LT(view.lastDrawnCount(), 10u);
    EXPECT_TRUE(inkNear(image, 45, 55));  // the line through world (25, 45)
}
