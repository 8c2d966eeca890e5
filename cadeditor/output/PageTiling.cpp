#include "cadeditor/output/PageTiling.h"

#include <cmath>

namespace cad {

std::vector<Box> tilePages(const Box& extents, double unitsPerMm, QSizeF printableMm) {
    std::vector<Box> pages;
    if (extents.isEmpty() || !(unitsPerMm > 0) || printableMm.isEmpty())
        return pages;
    const double pageW = printableMm.width() * unitsPerMm,
                 pageH = printableMm.height() * unitsPerMm;
    const double columnCount = std::max(1.0, std::ceil(extents.width() / pageW - 1e-9));
    const double rowCount = std::max(1.0, std::ceil(extents.height() / pageH - 1e-9));
    if (!(columnCount * rowCount <= 1000))
        return pages;
    const int columns = static_cast<int>(columnCount), rows = static_cast<int>(rowCount);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double left = extents.minX + c * pageW, top = extents.maxY - r * pageH;
            pages.push_back({left, top - pageH, left + pageW, top});
        }
    return pages;
}

}  // namespace cad
