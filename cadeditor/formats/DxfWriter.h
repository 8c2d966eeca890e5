#pragma once

#include <string>

#include <QString>

#include "cadeditor/document/Document.h"

namespace cad {

// Writes a drawing as ASCII DXF (AutoCAD 2000, AC1015) through dxflib's writer, in the
// drawing's code page; characters the code page lacks are written as \U+XXXX.
class DxfWriter {
public:
    static bool writeFile(const Document& document, const QString& path, QString* error);
    // The same text in memory (the clipboard's); empty when it could not be written.
    static std::string toBytes(const Document& document, QString* error);
};

}  // namespace cad
