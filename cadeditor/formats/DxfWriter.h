#pragma once

#include <string>

#include <QString>

#include "cadeditor/document/Document.h"

namespace cad {

// Writes a drawing as ASCII DXF in the version it was read in (R12 as R12, R13 and R14 as
// AutoCAD 2000), in the drawing's code page, characters the code page lacks as \U+XXXX, with
// everything the document kept from its file. Saving gives records without a handle handles
// of their own, which stay with the document.
class DxfWriter {
public:
    static bool writeFile(const Document& document, const QString& path, QString* error);
    // The same text in memory (the clipboard's); empty when it could not be written.
    static std::string toBytes(const Document& document, QString* error);
};

}  // namespace cad
