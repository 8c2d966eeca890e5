#pragma once

#include <QImage>

#include "cadeditor/document/Document.h"
#include "cadeditor/envelope/CommandResult.h"
#include "cadeditor/output/PrintChoices.h"

class QPrinter;
class QWidget;

namespace cad {

// Printing with Qt PrintSupport. A page is painted through one function onto the printer and
// onto the preview's image alike, at each one's own resolution: the preview shows the page as
// it prints, line widths included. Tiled printing spreads the space over as many sheets as a
// scale takes.
class PrintService {
public:
    // The page on a device of this many units a millimetre, the paper's top-left at the origin.
    static void paintPage(QPainter& painter, const Document& document, const PrintPage& page,
                          double unitsPerMm);
    // The page as it prints, on white, at this resolution.
    static QImage pageImage(const Document& document, const PrintPage& page, double dpi);
    // The printer set to the page's paper and orientation, the whole sheet painted; false when
    // the printer could not be painted on.
    static bool printPage(QPrinter& printer, const Document& document, const PrintPage& page);

    // MultipagePrinting: a scale, the printer, then the tiles.
    static CommandResult multipage(QWidget* parent, const Document& document, int space);
    static void printTiled(QPrinter& printer, const Document& document, int space,
                           double unitsPerMm);
};

}  // namespace cad
