#include "cadeditor/output/SheetPainter.h"

#include <optional>

#include "cadeditor/output/PaintOrder.h"
#include "cadeditor/output/PdfPaintEngine.h"
#include "cadeditor/output/PlainText.h"
#include "cadeditor/view/DrawingRenderer.h"

namespace cad {

const EntityList& sheetEntities(const Document& document, int layout) {
    if (layout >= 0 && layout < static_cast<int>(document.layouts().size()) &&
        document.layouts()[layout].block >= 0)
        return document.block(document.layouts()[layout].block).entities;
    return document.modelSpace();
}

Box sheetExtents(const Document& document, int layout) {
    if (layout >= 0 && layout < static_cast<int>(document.layouts().size()))
        return document.layoutExtents(document.layouts()[layout]);
    return document.extents();
}

QRectF fittedRect(const Box& world, const QRectF& target) {
    if (world.isEmpty() || target.isEmpty())
        return target;
    const double w = std::max(world.width(), 1e-12), h = std::max(world.height(), 1e-12);
    const double scale = std::min(target.width() / w, target.height() / h);
    const QSizeF size(w * scale, h * scale);
    return QRectF(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void paintSheet(QPainter& painter, const Document& document, const Sheet& sheet, double pixelsPerMm,
                const QString& imageFolder, bool forPdf) {
    if (sheet.world.isEmpty())
        return;
    const QRectF area = fittedRect(sheet.world, sheet.target);
    const double w = std::max(sheet.world.width(), 1e-12),
                 h = std::max(sheet.world.height(), 1e-12);
    const double scale = std::min(area.width() / w, area.height() / h);
    // World y goes up, the page's down.
    const QTransform toDevice(scale, 0, 0, -scale, area.left() - sheet.world.minX * scale,
                              area.top() + sheet.world.maxY * scale);
    painter.save();
    painter.setClipRect(sheet.target.adjusted(-1, -1, 1, 1));
    painter.setRenderHint(QPainter::Antialiasing, true);
    RenderOptions options;
    options.background = Qt::white;
    options.pixelsPerMillimetre = pixelsPerMm;
    options.minimumLineweightMm = 0.13;
    options.imageFolder = imageFolder;
    options.wholeDeviceUnits = forPdf;
    options.viewports = sheet.layout >= 0;
    options.plotting = true;
    DrawingRenderer renderer(document, painter, toDevice, options);
    const EntityList& entities = sheetEntities(document, sheet.layout);
    if (forPdf) {
        auto* pdf = dynamic_cast<pdf::PdfPaintEngine*>(painter.paintEngine());
        std::optional<PlainTexts> texts;
        if (pdf)
            texts.emplace(*pdf, renderer, document, toDevice, painter.device()->logicalDpiY());
        for (const Entity* e : paintOrder(document, entities))
            if (!texts || !texts->draw(*e))
                renderer.draw(*e);
    } else {
        renderer.drawAll(entities);
    }
    renderer.finish();
    painter.restore();
}

}  // namespace cad
