#pragma once

#include <QString>

#include "cadeditor/document/Document.h"
#include "cadeditor/envelope/Envelope.h"

namespace cad {

// Layout export modes of <LayoutExportMode>:
//   0  the space on screen (the model space, or the layout shown)
//   1  the model space only
//   2  every paper layout, one page each (the model space when there is none)
//   3  the model space and then every paper layout, one page each
// Every page holds its space's extents fitted within margins, as vector paths and real text.
class PdfExporter {
public:
    static bool exportFile(const Document& document, const ExportParams& params, int currentSpace,
                           QString* error);
    static std::vector<int> pagesFor(const Document& document, int layoutExportMode,
                                     int currentSpace);
};

}  // namespace cad
