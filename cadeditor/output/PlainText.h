#pragma once

#include <QFont>
#include <QRectF>
#include <QTransform>

#include "cadeditor/document/Document.h"

namespace cad {

class DrawingRenderer;
namespace pdf {
class PdfPaintEngine;
}

// A page's most common text, a level TEXT of the drawing itself in one font and colour,
// straight into the PDF engine: placed by the same layout and placement as DrawingRenderer
// places it (TextLayout), in its font, size and colour, but without laying it out through Qt
// first (most of the time a page of many labels took). Every other text and entity is left to
// the renderer.
class PlainTexts {
public:
    PlainTexts(pdf::PdfPaintEngine& engine, DrawingRenderer& renderer, const Document& document,
               const QTransform& toDevice, int dpi);
    bool draw(const Entity& entity);  // false: not drawn here

private:
    pdf::PdfPaintEngine& m_engine;
    DrawingRenderer& m_renderer;
    const Document& m_document;
    QTransform m_toDevice;
    int m_dpi;
    QRectF m_window;
    bool m_upright;
};

}  // namespace cad
