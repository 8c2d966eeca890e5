#pragma once

#include <QString>

#include "cadeditor/document/Document.h"
#include "cadeditor/envelope/Envelope.h"
#include "cadeditor/output/PageSetup.h"

namespace cad {

// Layout export modes of <LayoutExportMode>:
//   0  the space on screen (the model space, or the layout shown)
//   1  the model space only
//   2  every paper layout, one page each (the model space when there is none)
//   3  the model space and then every paper layout, one page each
// The model page, of the size asked for, holds its extents fitted within margins, as vector
// paths and real text.
// A layout with a page setup gets a page of its paper, turned as the setup turns it, the
// layout placed at its scale and offset (or fitted); one with nothing on it gets no page.
class PdfExporter {
public:
    struct Page {
        int space = -1;  // the model space or a layout
        QSizeF points;   // the page's size
        PaperPage paper;
    };

    static bool exportFile(const Document& document, const ExportParams& params, int currentSpace,
                           QString* error);
    static std::vector<int> pagesFor(const Document& document, int layoutExportMode,
                                     int currentSpace);
    // The pages a save writes, one a space, in order.
    static std::vector<Page> plan(const Document& document, const ExportParams& params,
                                  int currentSpace);
};

}  // namespace cad
