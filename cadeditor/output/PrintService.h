#pragma once

#include "cadeditor/document/Document.h"
#include "cadeditor/envelope/CommandResult.h"

class QPrinter;
class QWidget;

namespace cad {

// Printing with Qt PrintSupport: the space on screen fitted to one sheet, its preview, and
// printing at a chosen scale tiled over as many sheets as it takes.
class PrintService {
public:
    static CommandResult print(QWidget* parent, const Document& document, int space);
    static CommandResult preview(QWidget* parent, const Document& document, int space);
    static CommandResult multipage(QWidget* parent, const Document& document, int space);

    static void printFitted(QPrinter& printer, const Document& document, int space);
    static void printTiled(QPrinter& printer, const Document& document, int space,
                           double unitsPerMm);
};

}  // namespace cad
