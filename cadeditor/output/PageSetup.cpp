/*
 * Works out the scale and origin that carry drawing units onto a sheet, turning y over on the way.
 * The fitted and scaled pages choose a scale and centre the box; a layout's page first derives its
 * turned paper, margins and plot area, then is fitted, centred or set by its corner, in that order
 * of precedence. The two PaperPage methods apply the finished mapping in opposite directions.
 */
#include "cadeditor/output/PageSetup.h"

#include <cmath>

namespace cad {

namespace {

// Plot types (DXF 74) and the page setup's flags (70).
constexpr int kPlotExtents = 1, kPlotLimits = 2, kPlotWindow = 4;
constexpr int kPlotCentered = 4, kUseStandardScale = 16;

// Also turns down NaN and sizes of 100 m or more.
bool sensible(double mm) {
    return std::isfinite(mm) && mm > 0 && mm < 1e5;
}

double margin(double mm) {
    return std::isfinite(mm) && mm > 0 ? mm : 0.0;
}

// The box placed so its centre is the printable part's.
PaperPage centred(QSizeF paperMm, QRectF printable, const Box& world, double mmPerUnit) {
    PaperPage page;
    page.paperMm = paperMm;
    page.printableMm = printable;
    page.mmPerUnit = mmPerUnit;
    const Point2 c = world.isEmpty() ? Point2{} : world.center();
    // Solved from the page mapping so that c lands on the printable centre. With that at (105,
    // 148.5), c = (10, 20) and 2 mm per unit, the origin is (85, 188.5). An empty box centres the
    // drawing's origin.
    page.originMm = printable.center() - QPointF(c.x * mmPerUnit, -c.y * mmPerUnit);
    return page;
}

QRectF inside(QSizeF paperMm, double marginMm) {
    // Capped at a quarter of each side, so at least half of both remains: a margin of 100 on 210 x
    // 297 becomes 52.5.
    const double m = std::min({marginMm, paperMm.width() / 4, paperMm.height() / 4});
    return QRectF(QPointF(m, m), paperMm - QSizeF(2 * m, 2 * m));
}

}  // namespace

Box PaperPage::printableWorld() const {
    const double k = mmPerUnit > 0 ? mmPerUnit : 1.0;
    // Paper y runs down, so the printable bottom gives the box's minY and its top the maxY.
    return {(printableMm.left() - originMm.x()) / k, (originMm.y() - printableMm.bottom()) / k,
            (printableMm.right() - originMm.x()) / k, (originMm.y() - printableMm.top()) / k};
}

QRectF PaperPage::toPaper(const Box& world) const {
    return QRectF(
        QPointF(originMm.x() + world.minX * mmPerUnit, originMm.y() - world.maxY * mmPerUnit),
        QPointF(originMm.x() + world.maxX * mmPerUnit, originMm.y() - world.minY * mmPerUnit));
}

PaperPage fittedPaper(QSizeF paperMm, double marginMm, const Box& world) {
    const QRectF printable = inside(paperMm, marginMm);
    // The smaller ratio wins, so both sides fit. The floor of 1e-12 keeps a flat box from dividing
    // by zero and lets its other side decide.
    double k = 1.0;
    if (!world.isEmpty())
        k = std::min(printable.width() / std::max(world.width(), 1e-12),
                     printable.height() / std::max(world.height(), 1e-12));
    return centred(paperMm, printable, world, k);
}

PaperPage scaledPaper(QSizeF paperMm, double marginMm, const Box& world, double unitsPerMm) {
    return centred(paperMm, inside(paperMm, marginMm), world,
                   unitsPerMm > 0 ? 1.0 / unitsPerMm : 1.0);
}

std::optional<PaperPage> layoutPaper(const Document& document, const Layout& layout) {
    // The paper, its margins and the offset are in millimetres whatever the paper units,
    // which say what the scale counts in.
    const double unit = layout.paperUnits == 0 ? 25.4 : 1.0;
    const double width = layout.paperWidth, height = layout.paperHeight;
    if (!sensible(width) || !sensible(height))
        return std::nullopt;
    // Margins are the paper's own; a turned plot turns them with it (90°: the paper's bottom
    // edge is the page's left one).
    const double m[4] = {margin(layout.marginLeft), margin(layout.marginBottom),
                         margin(layout.marginRight), margin(layout.marginTop)};
    // The remainder of a negative number is negative in C++, so 4 is added: -1 becomes 3.
    const int turns = ((layout.rotation % 4) + 4) % 4;
    const double left = m[(0 + turns) % 4], bottom = m[(1 + turns) % 4], right = m[(2 + turns) % 4],
                 top = m[(3 + turns) % 4];
    PaperPage page;
    page.clipToPrintable = true;
    page.paperMm = turns % 2 ? QSizeF(height, width) : QSizeF(width, height);
    page.printableMm = QRectF(
        QPointF(left, top), QPointF(page.paperMm.width() - right, page.paperMm.height() - bottom));
    // Margins that meet or cross leave no printable part; the whole page is used then.
    if (!page.printableMm.isValid())
        page.printableMm = QRectF(QPointF(0, 0), page.paperMm);
    Box area;
    switch (layout.plotType) {
        case kPlotExtents:
            area = document.layoutExtents(layout);
            break;
        case kPlotLimits:
            area = {layout.limitsMin.x, layout.limitsMin.y, layout.limitsMax.x, layout.limitsMax.y};
            break;
        case kPlotWindow:
            area = {std::min(layout.windowMin.x, layout.windowMax.x),
                    std::min(layout.windowMin.y, layout.windowMax.y),
                    std::max(layout.windowMin.x, layout.windowMax.x),
                    std::max(layout.windowMin.y, layout.windowMax.y)};
            break;
        default:  // the layout itself, its origin at the printable part's corner
            break;
    }
    // A plot area without width or height gives no scale, so the layout's extents replace it. Type
    // 5 is exempt.
    if (layout.plotType != 5 && (area.isEmpty() || area.width() == 0 || area.height() == 0))
        area = document.layoutExtents(layout);
    const bool fitted = (layout.plotFlags & kUseStandardScale) && layout.standardScaleType == 0;
    if (fitted && !area.isEmpty()) {
        const double k = std::min(page.printableMm.width() / std::max(area.width(), 1e-12),
                                  page.printableMm.height() / std::max(area.height(), 1e-12));
        // Fitting returns early, so the custom scale and the plot offset have no say. centred
        // builds a new page, so clipping must be switched on again.
        PaperPage fit = centred(page.paperMm, page.printableMm, area, k);
        fit.clipToPrintable = true;
        return fit;
    }
    double k = layout.scaleDenominator != 0 ? layout.scaleNumerator / layout.scaleDenominator : 1;
    if (!(std::isfinite(k) && k > 0))
        k = 1;
    // A scale of 1 to 2 with paper units of 0 gives 0.5 * 25.4 = 12.7 mm per unit.
    page.mmPerUnit = k * unit;
    if ((layout.plotFlags & kPlotCentered) && !area.isEmpty()) {
        PaperPage middle = centred(page.paperMm, page.printableMm, area, page.mmPerUnit);
        middle.clipToPrintable = true;
        return middle;
    }
    // The area's corner (or the layout's origin) at the printable part's lower-left, moved by
    // the plot offset.
    const Point2 corner =
        layout.plotType == 5 || area.isEmpty() ? Point2{} : Point2{area.minX, area.minY};
    // For a printable left of 10 and bottom of 287, corner (100, 50), 2 mm per unit and no offset,
    // the origin is (-190, 387), which puts the corner at (10, 287). A positive offset moves it
    // right and up.
    page.originMm =
        QPointF(page.printableMm.left() + layout.plotOrigin.x - corner.x * page.mmPerUnit,
                page.printableMm.bottom() - layout.plotOrigin.y + corner.y * page.mmPerUnit);
    return page;
}

}  // namespace cad
