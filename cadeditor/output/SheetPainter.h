#pragma once

#include <QPainter>

#include "cadeditor/document/Document.h"
#include "cadeditor/output/PageSetup.h"

namespace cad {

// One sheet of output: the model space (layout -1) or a paper layout, a part of it (world)
// fitted into a rectangle of the device with its proportions kept, as on paper (white,
// colour 7 black, line weights in millimetres).
struct Sheet {
    int layout = -1;
    Box world;
    QRectF target;
    QRectF clip;  // where painting stops; empty: at the target
};

// Entities of a sheet: the model space or the layout's block.
const EntityList& sheetEntities(const Document& document, int layout);
Box sheetExtents(const Document& document, int layout);

// For a PDF, strokes lie on whole device units and the entities go out in paintOrder: both
// keep the page short. On the control's own PDF device, plain texts go straight into its
// engine (PlainText.h).
void paintSheet(QPainter& painter, const Document& document, const Sheet& sheet,
                double devicePixelsPerMm, const QString& imageFolder = {}, bool forPdf = false,
                bool monochrome = false);

// The printable part of a page as a sheet of a device with this many units a millimetre,
// the paper's top-left corner at its origin.
Sheet sheetOnPaper(const PaperPage& paper, int space, double unitsPerMm);

// The rectangle inside target that a box of these proportions fills, centred.
QRectF fittedRect(const Box& world, const QRectF& target);

}  // namespace cad
