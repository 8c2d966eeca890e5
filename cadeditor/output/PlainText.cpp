#include "cadeditor/output/PlainText.h"

#include <cmath>

#include "cadeditor/document/EntityColor.h"
#include "cadeditor/document/TextMetrics.h"
#include "cadeditor/output/PdfPaintEngine.h"
#include "cadeditor/view/DrawingRenderer.h"
#include "cadeditor/view/TextFonts.h"

namespace cad {

namespace {

// As DrawingRenderer draws paper (white) and text: below this height a text is a stroke,
// above the glyph limit it is outlines; both are left to the renderer.
constexpr double kMinTextPixels = 2.0;
constexpr double kMaxGlyphPixels = 2000;

QColor entityColor(const Entity& e, const Layer& layer) {
    const QColor paper = Qt::white;
    if (e.color.hasTrueColor)
        return DrawingRenderer::displayColor(e.color.rgb | 0xFF000000u, paper);
    int index = e.color.index;
    if (index == EntityColor::kByBlock)
        index = 7;  // nothing to inherit from at the top
    if (index == EntityColor::kByLayer) {
        if (layer.color.hasTrueColor)
            return DrawingRenderer::displayColor(layer.color.rgb | 0xFF000000u, paper);
        index = layer.color.index;
    }
    return DrawingRenderer::displayColor(aciToRgb(index), paper);
}

}  // namespace

PlainTexts::PlainTexts(pdf::PdfPaintEngine& engine, DrawingRenderer& renderer,
                       const Document& document, const QTransform& m, int dpi)
    : m_engine(engine), m_renderer(renderer), m_document(document), m_toDevice(m), m_dpi(dpi) {
    // An upright page: no rotation, mirror or stretch between the drawing and the device.
    m_upright = m.m12() == 0 && m.m21() == 0 && m.m11() > 0 && m.m22() < 0 && m.m11() == -m.m22();
    const QPaintDevice* device = engine.paintDevice();
    m_window =
        device ? QRectF(0, 0, device->width(), device->height()).adjusted(-2, -2, 2, 2) : QRectF();
}

bool PlainTexts::draw(const Entity& entity) {
    const auto* text = entityCast<TextEntity>(&entity);
    if (!text || !m_upright || m_dpi <= 0 || text->attribute || !text->isDrawable() ||
        text->hJustify != 0)
        return false;
    const int layerIndex =
        text->layer >= 0 && text->layer < static_cast<int>(m_document.layers().size()) ? text->layer
                                                                                       : 0;
    const Layer& layer = m_document.layers()[layerIndex];
    if (!layer.visible() || !layer.plotted() || !(text->height > 0) || !(text->rotation == 0) ||
        !(text->oblique == 0) || !(text->widthFactor == 1.0 || !(text->widthFactor > 0)) ||
        text->bounds.isEmpty())
        return false;
    const QTransform& m = m_toDevice;
    const double scale = m.m11();
    const Box& b = text->bounds;
    const QRectF r = QRectF(m.map(QPointF(b.minX, b.maxY)), m.map(QPointF(b.maxX, b.minY)));
    if (r.right() < m_window.left() || r.left() > m_window.right() || r.bottom() < m_window.top() ||
        r.top() > m_window.bottom())
        return false;  // off the page: the renderer leaves it out
    if (std::max(b.width(), b.height()) * scale < 1.0)
        return false;  // a dot
    if (!(text->height * scale >= kMinTextPixels))
        return false;
    const QString shown = textDisplayString(text->text);
    if (shown.isEmpty())
        return false;
    if (!m_styleKnown || text->style != m_style) {
        m_font = styleFont(m_document, text->style);
        m_ratio = capHeightRatio(m_font);
        m_style = text->style;
        m_styleKnown = true;
    }
    const double pixels = text->height / m_ratio * scale;
    if (!(pixels <= kMaxGlyphPixels))
        return false;
    const Point2 baseline =
        textAnchor(*text) + textBaselineOffset(0, text->vJustify, 0.0, text->height);
    // The size goes through points at the device's resolution, as the renderer hands it to
    // the painter.
    const double size = pixels * 72.0 / m_dpi * m_dpi / 72.0;
    m_renderer.finish();  // what the renderer holds back is drawn before, as it would be
    return m_engine.drawText(m.map(QPointF(baseline.x, baseline.y)), m_font, size, shown,
                             m_renderer.shown(entityColor(*text, layer)));
}

}  // namespace cad
