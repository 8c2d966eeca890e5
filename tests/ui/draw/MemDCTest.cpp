/*
 * Checks CMemDC, which collects drawing off screen and brings it to its target in one copy when it
 * is destroyed. The first tests watch the target before and after that moment, with and without
 * the target's pixels as background. Later ones paint the same scene directly and through a CMemDC
 * and demand equal pixels from a widget, then count the operations that arrive at a device. The
 * inner blocks and the return from PaintBuffered matter, because the target is complete only after
 * the memory context has gone.
 */
#include "ui/draw/MemDC.h"

#include <gtest/gtest.h>

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "tests/ui/Canvas.h"
#include "ui/draw/BitmapEx.h"
#include "ui/draw/DrawHelper.h"
#include "ui/gdi/PaintDC.h"

namespace {

using namespace Ux;

TEST(MemDC, ReachesTheTargetOnlyWhenItEnds) {
    Canvas canvas(20, 20, kGrey);
    // A mark inside the area but left of the later red fill. It comes back unharmed only if the
    // target's pixels were taken over first.
    canvas.bitmap.GetSafeHandle()->setPixel(12, 12, ToQRgb(kBlue));
    {
        // The last argument asks for the target's pixels as background, and the background mode is
        // then TRANSPARENT; with false it is OPAQUE.
        CMemDC memory(&canvas.dc, RECT{10, 10, 18, 16}, true);
        EXPECT_TRUE(memory.IsOffScreen());
        EXPECT_EQ(memory.GetBkMode(), TRANSPARENT);
        // Drawn in the target's coordinates, clipped to the area.
        memory.FillSolidRect(14, 10, 10, 10, kRed);
        EXPECT_EQ(canvas.PixelsOf(kRed), Pixels{});
    }
    // The fill ran to x = 24 and y = 20, but the area ends at 18 and 16.
    EXPECT_EQ(canvas.PixelsOf(kRed), Area(14, 10, 18, 16));
    EXPECT_EQ(canvas.PixelsOf(kBlue), (Pixels{{12, 12}}));  // the background was copied in
}

TEST(MemDC, WithoutBackgroundStartsInTheTargetsBackgroundColour) {
    Canvas canvas(20, 20, kGrey);
    // Set before the memory context is made, since its area starts out in this colour.
    canvas.dc.SetBkColor(kBlue);
    {
        CMemDC memory(&canvas.dc, RECT{2, 3, 8, 9}, false);
        EXPECT_EQ(memory.GetBkMode(), OPAQUE);
        memory.FillSolidRect(2, 3, 1, 1, kRed);
    }
    EXPECT_EQ(canvas.PixelsOf(kRed), (Pixels{{2, 3}}));
    EXPECT_EQ(canvas.PixelsOf(kBlue), Without(Area(2, 3, 8, 9), {{2, 3}}));
}

TEST(MemDC, AnEmptyAreaCoversTheTargetsClipBox) {
    Canvas canvas(20, 20, kGrey);
    canvas.dc.IntersectClipRect(5, 6, 9, 12);
    {
        // A rectangle of zeros stands for no area given, and the clip box is used in its place.
        CMemDC memory(&canvas.dc, RECT{}, true);
        EXPECT_EQ(memory.Area(), (RECT{5, 6, 9, 12}));
        memory.FillSolidRect(0, 0, 20, 20, kRed);
    }
    EXPECT_EQ(canvas.PixelsNotOf(kGrey), Area(5, 6, 9, 12));
}

// A picture with a magenta hole, which must show what lay below.
const CBitmapEx& Picture() {
    // Painted on the first call and kept for the following ones, so the direct and the buffered
    // scene draw from the same bitmap.
    static CBitmapEx picture;
    if (!picture.HasBitmap())
        Paint(picture, 12, 12, [](int x, int y) {
            // The hole is columns and rows 4 to 7.
            return (x > 3 && x < 8 && y > 3 && y < 8) ? kMagenta : RGB(x * 20, 90, y * 20);
        });
    return picture;
}

void DrawScene(CDC& dc) {
    // Set here so that the text looks the same whichever background mode the context came with.
    dc.SetBkMode(TRANSPARENT);
    CDrawHelper::Instance().FillGradient(&dc, RGB(29, 161, 254), RGB(15, 119, 215), false,
                                         RECT{0, 0, 40, 20});
    CDrawHelper::Instance().DrawBorder(&dc, kRed, 0, 0, 40, 20);
    CDrawHelper::Instance().DrawCheckBox(&dc, 44, 2, true, kRed, RGB(255, 255, 255), kBlue);
    dc.SelectObject(CBrush(RGB(200, 200, 0)));
    dc.RoundRect(60, 2, 78, 18, 6, 6);
    // At (2, 24) the hole lands on x 6 to 9 and y 28 to 31, which is why the widget test looks at
    // (7, 29).
    Picture().DrawTransparent(&dc, 2, 24, 12, 12, 0, 0, 0, 0, kMagenta);
    // Draw knows no key colour, so here the hole appears as magenta, doubled in size.
    Picture().Draw(&dc, 20, 24, 24, 24, 12, 12);
    dc.SetTextColor(RGB(255, 255, 255));
    RECT caption{46, 24, 80, 44};
    dc.DrawText(QStringLiteral("Ok"), &caption, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

void PaintBuffered(CDC& target, int width, int height) {
    // With the background taken over, whatever the scene leaves open still shows what lay below.
    // The copy to the target happens as this object goes out of scope on return.
    CMemDC memory(&target, RECT{0, 0, width, height}, true);
    DrawScene(memory);
}

class SceneWidget : public QWidget {
public:
    SceneWidget(QWidget* parent, bool buffered) : QWidget(parent), m_buffered(buffered) {
        // Large enough for the whole scene, whose caption reaches x = 80 and y = 44.
        resize(80, 60);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        CPaintDC dc(this, event);
        if (m_buffered)
            PaintBuffered(dc, width(), height());
        else
            DrawScene(dc);
    }

private:
    bool m_buffered;
};

// A chequered parent, so that what shows through is visible.
class Backdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (int y = 0; y < height(); y += 10)
            for (int x = 0; x < width(); x += 10)
                painter.fillRect(x, y, 10, 10, ((x + y) / 10) % 2 ? Qt::darkGreen : Qt::yellow);
    }
};

TEST(MemDC, WidgetPaintedThroughItShowsTheSamePixelsAsADirectPaint) {
    Backdrop backdrop;
    backdrop.resize(180, 60);
    SceneWidget direct(&backdrop, false);
    SceneWidget buffered(&backdrop, true);
    direct.move(0, 0);
    // The chequer repeats every 20 pixels, so at 100 this widget has the same pattern behind it as
    // the one at 0. An offset such as 90 would swap the colours and make the images differ.
    buffered.move(100, 0);

    // Grabbing the parent paints both children over it into one image. The conversion gives the
    // comparison one known pixel format.
    const QImage shot = backdrop.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage left = shot.copy(0, 0, 80, 60);
    const QImage right = shot.copy(100, 0, 80, 60);
    EXPECT_EQ(left, right);
    // The hole of the picture shows the backdrop, the rest is painted.
    EXPECT_EQ(right.pixel(7, 29), QColor(Qt::yellow).rgb());
    EXPECT_EQ(FromQRgb(right.pixel(0, 0)), kRed);
}

// Counts what reaches a device.
class CountingEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating missing ones, which would change the
    // number of calls that arrive.
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // QPainter does not start on an engine whose begin fails.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        ++copies;
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++copies; }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { ++others; }
    // Both the integer and the floating-point forms are overridden, because the base class passes
    // the integer ones on converted; this way a call is counted directly.
    void drawRects(const QRect*, int) override { ++others; }
    void drawRects(const QRectF*, int) override { ++others; }
    void drawLines(const QLine*, int) override { ++others; }
    void drawLines(const QLineF*, int) override { ++others; }
    void drawEllipse(const QRectF&) override { ++others; }
    void drawEllipse(const QRect&) override { ++others; }
    void drawPath(const QPainterPath&) override { ++others; }
    void drawPoints(const QPointF*, int) override { ++others; }
    void drawPoints(const QPoint*, int) override { ++others; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++others; }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { ++others; }
    void drawTextItem(const QPointF&, const QTextItem&) override { ++others; }

    int copies = 0;
    int others = 0;
};

class CountingDevice : public QPaintDevice {
public:
    // QPainter needs a changeable engine from a const method, hence the mutable member.
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable CountingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return 80;
            case PdmHeight:
                return 60;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                // Qt reads this metric as the ratio multiplied by the scale, so the scale itself
                // means a ratio of 1.
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return QPaintDevice::metric(metric);
        }
    }
};

TEST(MemDC, ReachesAWidgetInOneCopy) {
    CountingDevice buffered;
    {
        QPainter painter(&buffered);
        CDC dc(&painter);
        PaintBuffered(dc, 80, 60);
    }
    EXPECT_EQ(buffered.engine.copies, 1);
    EXPECT_EQ(buffered.engine.others, 0);

    CountingDevice direct;
    {
        QPainter painter(&direct);
        CDC dc(&painter);
        DrawScene(dc);
    }
    // The control: the same scene drawn directly takes more than ten operations, so the single
    // copy above is not due to a scene with little in it.
    EXPECT_GT(direct.engine.copies + direct.engine.others, 10);
}

}  // namespace
