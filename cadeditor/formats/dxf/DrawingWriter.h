#pragma once

#include <string>

#include <QString>

#include "cadeditor/document/Document.h"

namespace cad::dxf {

// Writes a document as ASCII DXF: in the version it was read in (R12 as R12, R13 and R14 as
// AutoCAD 2000, later ones as they were), everything it kept from its file in its place, and
// what the document holds from its fields.
class DrawingWriter {
public:
    // Gives records without a handle (and copies sharing one) handles of their own, and a
    // drawing made here the tables and objects every file needs: both stay with the document,
    // so the next save writes the same.
    static void prepare(Document& document);
    static std::string write(const Document& document);
};

}  // namespace cad::dxf
