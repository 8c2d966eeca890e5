/*
 * Turns print settings, kept in QSettings or set by hand, into one page ready to paint. planPrint
 * settles the space first, then the part of it to print, the paper, the orientation and last the
 * placement, and each step reads what the earlier ones left, so their order matters. Choices that
 * name something unknown fall back to a default instead of failing.
 */
#include "cadeditor/output/PrintChoices.h"

#include <cmath>

#include <QSettings>

#include "cadeditor/output/SheetPainter.h"

namespace cad {

namespace {

// Counted when a paper is picked and again when the drawing is placed on it. The two must agree,
// or a paper found large enough would not hold the drawing inside its margins.
constexpr double kMarginMm = 10.0;

// Turns the paper only when its own shape disagrees with the orientation: A4, 210 x 297, asked for
// as landscape comes back as 297 x 210.
QSizeF oriented(const QPageSize& size, QPageLayout::Orientation orientation) {
    const QSizeF mm = size.size(QPageSize::Millimeter);
    const bool wide = mm.width() > mm.height();
    return wide == (orientation == QPageLayout::Landscape) ? mm : mm.transposed();
}

// The smallest ISO paper, either way round, that holds the box at the scale within margins.
QPageSize paperHolding(const Box& world, double unitsPerMm, const QPageSize& fallback) {
    // Written as a negation so that a NaN scale is refused too, before the divisions below.
    if (world.isEmpty() || !(unitsPerMm > 0))
        return fallback;
    // At 1 unit per mm a drawing of 400 x 200 needs 420 x 220 mm: too long for A4, but it fits A3
    // (297 x 420) turned on its side.
    const QSizeF needed(world.width() / unitsPerMm + 2 * kMarginMm,
                        world.height() / unitsPerMm + 2 * kMarginMm);
    // Runs from small to large, since the first paper that fits is taken.
    for (QPageSize::PageSizeId id :
         {QPageSize::A4, QPageSize::A3, QPageSize::A2, QPageSize::A1, QPageSize::A0}) {
        const QSizeF mm = QPageSize(id).size(QPageSize::Millimeter);
        if ((needed.width() <= mm.width() && needed.height() <= mm.height()) ||
            (needed.width() <= mm.height() && needed.height() <= mm.width()))
            return QPageSize(id);
    }
    // Too large even for A0: the paper stops here, and the scale is left as it was.
    return QPageSize(QPageSize::A0);
}

}  // namespace

const std::vector<QPageSize::PageSizeId>& printPapers() {
    static const std::vector<QPageSize::PageSizeId> papers = {
        QPageSize::A4, QPageSize::A3, QPageSize::A2,     QPageSize::A1,    QPageSize::A0,
        QPageSize::B5, QPageSize::B4, QPageSize::Letter, QPageSize::Legal, QPageSize::Tabloid};
    return papers;
}

// The key must match exactly, case included, and be among printPapers(). The invalid size given
// otherwise is what planPrint tests for before it takes its fallback.
QPageSize paperNamed(const QString& key) {
    for (QPageSize::PageSizeId id : printPapers())
        if (QPageSize::key(id) == key)
            return QPageSize(id);
    return QPageSize();
}

// Leaves window and layout as they are. A missing or unknown word for the area reads as the
// extents.
void PrintChoices::load(const QSettings& s) {
    const QString a = s.value(QStringLiteral("Print/Area")).toString();
    area = a == QLatin1String("view") ? Area::View : Area::Extents;
    fit = s.value(QStringLiteral("Print/Fit"), true).toBool();
    // Text that is no number reads as 0 and becomes 1, as do negative, infinite and NaN values,
    // because planPrint may divide by this scale.
    const double units = s.value(QStringLiteral("Print/UnitsPerMm"), 1.0).toDouble();
    unitsPerMm = units > 0 && std::isfinite(units) ? units : 1.0;
    paper = s.value(QStringLiteral("Print/Paper")).toString();
    const QString o = s.value(QStringLiteral("Print/Orientation")).toString();
    orientation = o == QLatin1String("portrait")    ? Orientation::Portrait
                  : o == QLatin1String("landscape") ? Orientation::Landscape
                                                    : Orientation::Automatic;
    monochrome = s.value(QStringLiteral("Print/Monochrome"), false).toBool();
}

// The words written here must stay the ones load() compares with. Area::Window and Area::Layout
// are both stored as "extents".
void PrintChoices::save(QSettings& s) const {
    // A window and a layout belong to one drawing: what lasts is the kind of area.
    s.setValue(QStringLiteral("Print/Area"),
               QString::fromLatin1(area == Area::View ? "view" : "extents"));
    s.setValue(QStringLiteral("Print/Fit"), fit);
    s.setValue(QStringLiteral("Print/UnitsPerMm"), unitsPerMm);
    s.setValue(QStringLiteral("Print/Paper"), paper);
    s.setValue(QStringLiteral("Print/Orientation"),
               QString::fromLatin1(orientation == Orientation::Portrait    ? "portrait"
                                   : orientation == Orientation::Landscape ? "landscape"
                                                                           : "automatic"));
    s.setValue(QStringLiteral("Print/Monochrome"), monochrome);
}

PrintPage planPrint(const Document& document, int space, const PrintChoices& choices,
                    const QPageSize& fallback) {
    PrintPage page;
    page.monochrome = choices.monochrome;
    const int layouts = static_cast<int>(document.layouts().size());
    // An index outside the layouts means the model space. A valid layout named by the choices then
    // takes precedence over the space on screen.
    page.space = space >= 0 && space < layouts ? space : -1;
    if (choices.area == PrintChoices::Area::Layout && choices.layout >= 0 &&
        choices.layout < layouts)
        page.space = choices.layout;
    const std::optional<PaperPage> setup =
        page.space >= 0 ? layoutPaper(document, document.layouts()[page.space]) : std::nullopt;
    Box world = sheetExtents(document, page.space);
    // An empty window does not count, and the extents of the space are printed instead.
    const bool windowed =
        (choices.area == PrintChoices::Area::View || choices.area == PrintChoices::Area::Window) &&
        !choices.window.isEmpty();
    if (windowed)
        world = choices.window;
    const bool automatic = choices.paper.isEmpty();
    // A layout as its page setup has it, unless paper, orientation or scale were chosen.
    if (setup && choices.area == PrintChoices::Area::Layout && automatic &&
        choices.orientation == PrintChoices::Orientation::Automatic) {
        page.paper = *setup;
        page.orientation = setup->paperMm.width() > setup->paperMm.height() ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait;
        // The fuzzy match recognises a standard size lying on its side, so 420 x 297 is still A3.
        // The way round is therefore kept separately in page.orientation.
        page.pageSize = QPageSize(setup->paperMm, QPageSize::Millimeter, QString(),
                                  QPageSize::FuzzyOrientationMatch);
        return page;
    }
    // A paper chosen by name comes before the layout's page setup, and that before the automatic
    // choice.
    if (!automatic)
        page.pageSize = paperNamed(choices.paper);
    else if (setup)
        page.pageSize = QPageSize(setup->paperMm, QPageSize::Millimeter, QString(),
                                  QPageSize::FuzzyOrientationMatch);
    else
        page.pageSize = choices.fit ? fallback : paperHolding(world, choices.unitsPerMm, fallback);
    // Catches a paper key that paperNamed did not know.
    if (!page.pageSize.isValid())
        page.pageSize = fallback;
    switch (choices.orientation) {
        case PrintChoices::Orientation::Portrait:
            page.orientation = QPageLayout::Portrait;
            break;
        case PrintChoices::Orientation::Landscape:
            page.orientation = QPageLayout::Landscape;
            break;
        case PrintChoices::Orientation::Automatic:
            // The page setup decides the orientation only while its paper is used too. With a
            // named paper the shape of the printed part decides: 300 x 200 gives landscape, a
            // square portrait.
            if (setup && automatic)
                page.orientation = setup->paperMm.width() > setup->paperMm.height()
                                       ? QPageLayout::Landscape
                                       : QPageLayout::Portrait;
            else
                page.orientation = !world.isEmpty() && world.width() > world.height()
                                       ? QPageLayout::Landscape
                                       : QPageLayout::Portrait;
            break;
    }
    const QSizeF paperMm = oriented(page.pageSize, page.orientation);
    page.paper = choices.fit ? fittedPaper(paperMm, kMarginMm, world)
                             : scaledPaper(paperMm, kMarginMm, world, choices.unitsPerMm);
    // Needs page.paper already placed, because its own mapping turns the window into millimetres
    // of paper.
    if (windowed)
        page.paper.clipMm = page.paper.toPaper(world);  // a view or a window, and no more
    return page;
}

}  // namespace cad
