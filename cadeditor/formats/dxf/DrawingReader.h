#pragma once

#include <QString>
#include <QStringList>

#include "cadeditor/document/Document.h"
#include "cadeditor/formats/ExternalReferences.h"
#include "cadeditor/formats/dxf/DxfGroup.h"

namespace cad::dxf {

// Reads a drawing's groups, section by section, into a document: what the document
// interprets into its fields, everything else kept with its record.
class DrawingReader {
public:
    // Blocks inserted in blocks deeper than this are refused: no drawing needs it, and every
    // walk through them would have to go that deep.
    static constexpr int kMaxNesting = 1000;
    // External references within external references, as deep as this.
    static constexpr int kMaxReferenceDepth = 16;

    // Where a drawing read from a file looks for the drawings its external references name.
    struct Options {
        QString path;
        DrawingLoader loadReference;
    };

    // False on a damaged file, with the reason (and where) in error; notes tell the member
    // what was read but left out.
    static bool read(GroupSource& source, Document& document, QString* error, QStringList* notes,
                     const Options& options = {});
};

}  // namespace cad::dxf
