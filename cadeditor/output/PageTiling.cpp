#include "cadeditor/output/PageTiling.h"

#include <cmath>

namespace cad {

std::vector<Box> tilePages(const Box& extents, double unitsPerMm, QSizeF printableMm) {
    std::vector<Box> pages;
    if (extents.isEmpty() || !(unitsPerMm > 0) || printableMm.isEmpty())
        return pages;
    const double pageW = printableMm.width() * unitsPerMm, pageH = printableMm.height() * unitsPerMm;
    const int columns = std::max(1, static_cast<int>(std::ceil(extents.width() / pageW - 1e-9)));
    const int rows = std::max(1, static_cast<int>(std::ceil(extents.height() / pageH - 1e-9)));
    if (static_cast<long>(columns) * rows > 1000)
        return pages;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double left = extents.minX + c * pageW, top = extents.maxY - r * pageH;
            pages.push_back({left, top - pageH, left + pageW, top});
        }
    return pages;
}

}  // namespace cad
