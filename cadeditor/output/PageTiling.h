#pragma once

#include <vector>

#include <QSizeF>

#include "cadeditor/document/Geometry.h"

namespace cad {

// The parts of a drawing that go on each page when it is printed at a scale over several
// sheets: unitsPerMm drawing units on one millimetre of paper, pages of the printable size,
// row by row from the top left.
std::vector<Box> tilePages(const Box& extents, double unitsPerMm, QSizeF printableMm);

}  // namespace cad
