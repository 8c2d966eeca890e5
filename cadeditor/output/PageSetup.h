#pragma once

#include <optional>

#include <QRectF>
#include <QSizeF>

#include "cadeditor/document/Document.h"

namespace cad {

// A page as it is laid out on paper: its size as seen (turned by the plot rotation), the
// printable part inside its margins, and where the space's drawing units land on it. Paper
// millimetres run from the page's top-left corner, y down.
struct PaperPage {
    QSizeF paperMm;
    QRectF printableMm;
    // Drawing units to paper millimetres: x' = origin.x + x * mmPerUnit, y' = origin.y - y *
    // mmPerUnit.
    double mmPerUnit = 1.0;
    QPointF originMm;
    // A page setup's page is cut at its margins, as the plot is; a fitted page only at the
    // paper's edge, so lines at the extents' edges keep their whole width.
    bool clipToPrintable = false;
    QRectF clipMm;  // where else it is cut, when set: a window printed shows nothing beyond it

    // What of the space the printable part shows, in drawing units.
    Box printableWorld() const;
    // A box of drawing units on the paper.
    QRectF toPaper(const Box& world) const;
};

// The page of a layout's page setup: paper size and margins, plot rotation, plot area (the
// layout, its extents, its limits or a window), scale (custom, 1:1 or fitted) and offset or
// centring. Nothing when the layout has no page setup (no paper size).
std::optional<PaperPage> layoutPaper(const Document& document, const Layout& layout);

// A box of drawing units fitted into the printable part of a page of this size and margin,
// centred, as the model space is printed.
PaperPage fittedPaper(QSizeF paperMm, double marginMm, const Box& world);

// At a scale (drawing units per paper millimetre), centred on the printable part.
PaperPage scaledPaper(QSizeF paperMm, double marginMm, const Box& world, double unitsPerMm);

}  // namespace cad
