// Pixels of the view: entities drawn where the view puts them, on either background, zoom at
// the cursor, hidden layers, the level of detail that turns tiny entities into pixels, and the
// full view's own loop for those, which must paint what drawing each entity alone paints.

#include <gtest/gtest.h>

#include <unordered_set>

#include <QImage>
#include <QPainter>

#include "cadeditor/document/Document.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/view/CadView.h"
#include "cadeditor/view/DrawingRenderer.h"

using namespace cad;

namespace {

// Draws small documents into 100 by 100 images and checks single pixels, then paints one crowded
// drawing by two routes and compares the pictures. A test fills in entities through the references
// add() returns; they wait in pending until frame() or commit() moves them into the document, so
// their geometry has to be set before that. frame() renders whatever the document holds at the
// time, which lets a test change a layer or the background and call it again. The last test
// commits by itself and drives DrawingRenderer directly, taking only the transform from the view.
class cadViewPixels : public testing::Test {
protected:
    // At one pixel a unit with (50, 50) in the middle, world (x, y) falls on pixel (x, 100 - y);
    // the expected positions in the tests rest on this.
    cadViewPixels() : view(document, selection) {
        view.resize(100, 100);
        // Qt holds back a hidden widget's resize event until it is shown, so the transform gets
        // its viewport by hand.
        view.viewTransform().setViewport(QSize(100, 100));
        view.viewTransform().setScale(1.0);
        view.viewTransform().setCenter({50, 50});
    }

    // The entity stays at its heap address while its unique_ptr moves from list to list, so the
    // returned reference still holds after the push into pending.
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
        // Drops the moved-from lists, so a second frame() in the same test has nothing left to
        // insert.
        pending.clear();
    }
    QImage frame() {
        commit();
        // The pixels start out uninitialised, so the checks of the background rely on renderFrame
        // covering the whole image.
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        view.renderFrame(image);
        return image;
    }
    static int brightness(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }
    // Something drawn within a pixel of (x, y).
    static bool inkNear(const QImage& image, int x, int y, bool onBlack = true) {
        // Nine pixels are searched because rounding or smoothing may put a line on either side of
        // a pixel boundary. Callers keep (x, y) at least one pixel inside the image.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int g = brightness(image, x + dx, y + dy);
                if (onBlack ? g > 60 : g < 195)
                    return true;
            }
        return false;
    }

    // Members are built in this order and destroyed in reverse, so the document and the selection
    // exist before the view is built on them and outlast it.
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
    // The top is world (50, 70), which is row 100 - 70 = 30.
    EXPECT_TRUE(inkNear(image, 50, 30));   // circle, top
    EXPECT_FALSE(inkNear(image, 50, 50));  // centre
    EXPECT_TRUE(inkNear(image, 85, 50));   // arc at 0 degrees
    EXPECT_TRUE(inkNear(image, 50, 15));   // arc at 90 degrees
    EXPECT_FALSE(inkNear(image, 15, 50));  // no arc at 180 degrees
    EXPECT_FALSE(inkNear(image, 50, 85));  // nor at 270
    int textInk = 0, strayInk = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // The text stands on y 80 and is 10 high, so it fills rows 10 to 20; the box allows
            // one pixel more above and below. Only ink in the corner left of x 30 and above row 25
            // is counted, which keeps the line, the circle and the arc out of both sums.
            const bool inText = x >= 4 && x <= 25 && y >= 9 && y <= 21;
            if (brightness(image, x, y) > 100)
                (inText ? textInk : strayInk) += (y < 25 && x < 30);
        }
    EXPECT_GT(textInk, 20);
    EXPECT_EQ(strayInk, 0);
}

TEST_F(cadViewPixels, BackgroundsAndColourSeven) {
    auto& line = add<LineEntity>();
    line.start = {0, 50};
    line.end = {100, 50};
    QImage image = frame();
    EXPECT_EQ(brightness(image, 5, 5), 0);
    EXPECT_GT(brightness(image, 30, 50), 100);
    view.setBlackBackground(false);
    // Nothing is pending by now, so this frame shows the same line and only the background
    // differs.
    image = frame();
    EXPECT_EQ(brightness(image, 5, 5), 255);
    // The line runs along the boundary between rows 49 and 50, where smoothing can split its ink,
    // so the limits ask for clear contrast and not for full black or white.
    EXPECT_LT(brightness(image, 30, 50), 150);
}

TEST_F(cadViewPixels, ZoomAtTheCursorKeepsThePointUnderIt) {
    auto& circle = add<CircleEntity>();
    circle.center = {30, 70};
    circle.radius = 2;
    // This is the circle's centre on screen before the zoom, pixel (30, 30); the point the zoom
    // holds fixed is (20, 20).
    const QPointF cursor = view.viewTransform().toScreen({30, 70});
    const Point2 before = view.viewTransform().toWorld(QPointF(20, 20));
    view.zoomAt(QPointF(20, 20), 4.0);
    const Point2 after = view.viewTransform().toWorld(QPointF(20, 20));
    EXPECT_NEAR(before.x, after.x, 1e-12);
    EXPECT_NEAR(before.y, after.y, 1e-12);
    // The circle around the cursor spot grew fourfold there: radius 8 pixels.
    const QPointF centre = view.viewTransform().toScreen({30, 70});
    // An offset of 10 pixels from the fixed point becomes 40, so the centre moves from 30 to 60.
    EXPECT_NEAR(centre.x(), 20 + (cursor.x() - 20) * 4, 1e-9);
    const QImage image = frame();
    EXPECT_TRUE(inkNear(image, qRound(centre.x()) + 8, qRound(centre.y())));
    // Two pixels from the centre is well inside the 8-pixel radius, so ink here would mean the
    // circle was filled or not enlarged.
    EXPECT_FALSE(inkNear(image, qRound(centre.x()) + 2, qRound(centre.y())));
}

TEST_F(cadViewPixels, ALayerTurnedOffIsNotDrawn) {
    const int off = document.ensureLayer(QStringLiteral("Hidden"));
    auto& line = add<LineEntity>(off);
    line.start = {0, 50};
    line.end = {100, 50};
    // The first frame proves that the line shows while its layer is on; without it the second
    // check could pass on a line that was never drawn.
    EXPECT_TRUE(inkNear(frame(), 50, 50));
    document.setLayerVisible(off, false);
    EXPECT_FALSE(inkNear(frame(), 50, 50));
}

TEST_F(cadViewPixels, EntitiesSmallerThanAPixelCostAPixel) {
    for (int i = 0; i < 400; ++i) {
        auto& c = add<CircleEntity>();
        // A grid of 20 by 20 with 4 pixels between neighbours: i = 45 gives column 5 and row 2,
        // world (30, 18).
        c.center = {10 + (i % 20) * 4.0, 10 + (i / 20) * 4.0};
        c.radius = 0.2;
    }
    const QImage image = frame();
    // A circle 0.4 pixels across still counts as drawn, so none of the 400 may be dropped for its
    // size.
    EXPECT_EQ(view.lastDrawnCount(), 400u);
    EXPECT_TRUE(inkNear(image, 10, 90));
    // World (12, 12) lies midway between centres at 10 and 14, so the 3 by 3 search stops one
    // pixel short of them.
    EXPECT_FALSE(inkNear(image, 12, 88));  // between two of them
}

TEST_F(cadViewPixels, ABlockThatInsertsItselfIsDrawnOnce) {
    const int block = document.ensureBlock(QStringLiteral("LOOP"));
    // Two self-references make an unchecked expansion double at each level, so a missing loop
    // check would show up in the drawn count.
    for (int i = 0; i < 2; ++i) {
        auto self = std::make_unique<InsertEntity>();
        self->block = block;
        self->position = {1.0 * i, 0};
        document.block(block).entities.push_back(std::move(self));
    }
    auto line = std::make_unique<LineEntity>();
    line->start = {0, 0};
    line->end = {50, 50};
    // The line goes straight into the block and not through insertEntities, so its bounds are
    // worked out here.
    document.updateBounds(*line);
    document.block(block).entities.push_back(std::move(line));
    auto& insert = add<InsertEntity>();
    insert.block = block;
    // The offset moves the block's line to run from world (20, 20) to (70, 70); it passes (45,
    // 45), which is pixel (45, 55).
    insert.position = {20, 20};
    const QImage image = frame();
    // The insert, its block's two inserts (cut short at the loop) and the line.
    EXPECT_LT(view.lastDrawnCount(), 10u);
    EXPECT_TRUE(inkNear(image, 45, 55));  // the line through world (25, 45)
}

// The view's loop over the whole drawing decides small entities itself; whatever it decides,
// the picture is the one that drawing each entity on its own gives. Every kind, colour rule,
// layer state and size around a pixel, at the edges too, on both backgrounds, some selected.
TEST_F(cadViewPixels, TheWholeViewPaintsWhatEachEntityAlonePaints) {
    const int red = document.ensureLayer(QStringLiteral("Red"));
    document.layer(red).color = EntityColor{1, false, 0};
    const int truecolour = document.ensureLayer(QStringLiteral("TrueColour"));
    document.layer(truecolour).color = EntityColor{7, true, 0x20C040};
    const int off = document.ensureLayer(QStringLiteral("Off"));
    document.setLayerVisible(off, false);
    const int frozen = document.ensureLayer(QStringLiteral("Frozen"));
    document.layer(frozen).frozen = true;
    // Kinds repeat every 11 entities, layers every 6 and colours every 8. As 11 shares no factor
    // with 6 or 8, every kind meets every layer and every colour within the 900.
    const int layers[] = {0, red, truecolour, off, frozen, 42 /* no such layer */};
    // The true colours white and black each equal one of the two backgrounds, and index 300 lies
    // beyond the range DXF defines.
    const EntityColor colours[] = {{EntityColor::kByLayer, false, 0},
                                   {EntityColor::kByBlock, false, 0},
                                   {3, false, 0},
                                   {7, false, 0},
                                   {300, false, 0},
                                   {7, true, 0xFFFFFF},
                                   {7, true, 0x000000},
                                   {7, true, 0x8040C0}};
    const int block = document.ensureBlock(QStringLiteral("MARK"));
    {
        auto a = std::make_unique<LineEntity>();
        a->end = {2, 1};
        // Coloured by block, the line takes its colour from the insert that places it, so case 6
        // carries the colour rules into the block.
        a->color = EntityColor{EntityColor::kByBlock, false, 0};
        document.updateBounds(*a);
        document.block(block).entities.push_back(std::move(a));
    }
    // Sizes from a fifth of a pixel to a few, at a scale of 0.5 pixels a unit; some lie across
    // the edges of the 100-pixel view, which shows world x and y from -50 to 150.
    std::unordered_set<uint32_t> selected;
    for (int i = 0; i < 900; ++i) {
        // The grid runs from -56 to 152.8 both ways, a little past the visible -50 to 150, so the
        // outer rows and columns straddle the edges or fall outside.
        const double x = -56 + (i % 30) * 7.2, y = -56 + (i / 30) * 7.2;
        // The factor i * 7 % 13 steps through 0 to 12 out of order, giving 0.4 to 7.6 units;
        // neighbours thus differ in size.
        const double size = 0.4 + (i * 7 % 13) * 0.6;  // 0.2 to 4 pixels
        Entity* e = nullptr;
        switch (i % 11) {
            case 0: {
                auto& l = add<LineEntity>();
                l.start = {x, y};
                l.end = {x + size, y + size * (i % 3) / 2};
                e = &l;
                break;
            }
            case 1: {
                auto& c = add<CircleEntity>();
                c.center = {x, y};
                c.radius = size / 2;
                e = &c;
                break;
            }
            case 2: {
                auto& a = add<ArcEntity>();
                a.center = {x, y};
                a.radius = size / 2;
                // The angles run far past 360 and some arcs cross zero: i = 24 gives 240 to 440
                // degrees.
                a.startAngle = 10 * i;
                a.endAngle = 10 * i + 200;
                e = &a;
                break;
            }
            case 3: {
                auto& p = add<PolylineEntity>();
                p.vertices = {{{x, y}}, {{x + size, y}}, {{x + size, y + size}}};
                p.closed = i % 2;
                e = &p;
                break;
            }
            case 4:
            case 5: {
                auto& t = add<TextEntity>();
                t.position = {x, y};
                t.height = size / 3;
                t.text = QStringLiteral("T%1").arg(i);
                if (i % 4 == 1) {
                    auto& attribute = t.attribute.ensure();
                    attribute.tag = QStringLiteral("TAG");
                    // Of the texts with an attribute, i = 81 gets flag 1 and i = 37 gets 0.
                    attribute.flags = i % 8 == 1;  // some hidden
                }
                e = &t;
                break;
            }
            case 6: {
                auto& insert = add<InsertEntity>();
                insert.block = block;
                insert.position = {x, y};
                // The block's line is 2 units wide, so a scale of size / 2 makes it size units
                // wide before the rotation.
                insert.scaleX = insert.scaleY = size / 2;
                insert.rotation = 3 * i;
                e = &insert;
                break;
            }
            case 7: {
                auto& p = add<PointEntity>();
                p.position = {x, y};
                e = &p;
                break;
            }
            case 8: {
                auto& s = add<SolidEntity>();
                s.corners[0] = {x, y};
                s.corners[1] = {x + size, y};
                // A solid stores its corners in zigzag order, so the third lies above the first
                // and not above the second.
                s.corners[2] = {x, y + size};
                s.corners[3] = {x + size, y + size};
                e = &s;
                break;
            }
            case 9: {
                auto& c = add<CircleEntity>();
                c.center = {x, y};
                // Radii from 1.6 to 30.4 units, or 0.8 to 15.2 pixels, take in circles well beyond
                // the small-entity case.
                c.radius = size * 4;  // larger ones among them
                e = &c;
                break;
            }
            default: {
                auto& l = add<LineEntity>();
                l.start = {x, y};
                l.end = {x, y + size};
                l.flags = i % 3 == 0 ? Entity::kInvisible : 0;
                e = &l;
                break;
            }
        }
        // Shared by all kinds and set while the entity is still pending; this replaces the layer 0
        // that add() gave it.
        e->layer = layers[i % 6];
        e->color = colours[i % 8];
        e->id = static_cast<uint32_t>(i + 1);
        if (i % 17 == 0)
            selected.insert(e->id);
    }
    // An endless line has no finite extent to judge its size by, so it joins the grid as a case of
    // its own.
    auto& xline = add<XLineEntity>();
    xline.base = {0, 20};
    xline.direction = {0.6, 0.8};
    xline.id = 2000;
    commit();
    view.viewTransform().setScale(0.5);
    // A box around everything: which entities the view hands over is not the point here.
    const Box world{-1e4, -1e4, 1e4, 1e4};
    for (const QColor background : {QColor(Qt::black), QColor(Qt::white)}) {
        // Both routes get a fresh image, painter and renderer with the same options, so a
        // difference can only come from drawWithin against draw.
        auto paint = [&](bool wholeView, size_t* drawn) {
            QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
            image.fill(background);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            RenderOptions options;
            options.background = background;
            options.selection = &selected;
            options.target = &image;
            DrawingRenderer renderer(document, painter, view.viewTransform().matrix(), options);
            if (wholeView) {
                renderer.drawWithin(document.modelSpace(), world);
            } else {
                for (const auto& e : document.modelSpace())
                    renderer.draw(*e);
            }
            // Runs before the count is read and while the painter is still active; keep that
            // order.
            renderer.finish();
            *drawn = renderer.drawnCount();
            // The painter must let go of the image before the image is returned.
            painter.end();
            return image;
        };
        size_t wholeCount = 0, eachCount = 0;
        const QImage whole = paint(true, &wholeCount), each = paint(false, &eachCount);
        // QImage compares pixel by pixel with no tolerance, so a single differing shade fails.
        EXPECT_EQ(whole, each) << "on " << qPrintable(background.name());
        EXPECT_EQ(wholeCount, eachCount);
        // Two of the six layers are off or frozen, which takes out 300 of the 900. The floor stops
        // two equally empty results from passing as equal.
        EXPECT_GT(wholeCount, 500u);  // most of them are in view and shown
        int inked = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                inked += whole.pixel(x, y) != background.rgb();
        EXPECT_GT(inked, 800);
    }
}
