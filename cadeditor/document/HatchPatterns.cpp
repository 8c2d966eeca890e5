#include "cadeditor/document/HatchPatterns.h"

#include <cmath>

namespace cad {

namespace {

std::vector<HatchPatternLine> unitPattern(const QString& upper) {
    using L = HatchPatternLine;
    if (upper == QLatin1String("ANSI31"))
        return {L{45, {0, 0}, {0, 3.175}, {}}};
    if (upper == QLatin1String("ANSI32"))
        return {L{45, {0, 0}, {0, 9.525}, {}}, L{45, {4.49013, 0}, {0, 9.525}, {}}};
    if (upper == QLatin1String("ANSI33"))
        return {L{45, {0, 0}, {0, 6.35}, {}}, L{45, {4.49013, 0}, {0, 6.35}, {3.175, -1.5875}}};
    if (upper == QLatin1String("ANSI34"))
        return {L{45, {0, 0}, {0, 19.05}, {}}, L{45, {4.49013, 0}, {0, 19.05}, {}},
                L{45, {8.98026, 0}, {0, 19.05}, {}}, L{45, {13.4704, 0}, {0, 19.05}, {}}};
    if (upper == QLatin1String("ANSI37"))
        return {L{45, {0, 0}, {0, 3.175}, {}}, L{135, {0, 0}, {0, 3.175}, {}}};
    if (upper == QLatin1String("ANSI38"))
        return {L{45, {0, 0}, {0, 3.175}, {}}, L{135, {0, 0}, {6.35, 3.175}, {7.9375, -4.7625}}};
    if (upper == QLatin1String("LINE"))
        return {L{0, {0, 0}, {0, 3.175}, {}}};
    if (upper == QLatin1String("NET"))
        return {L{0, {0, 0}, {0, 3.175}, {}}, L{90, {0, 0}, {0, 3.175}, {}}};
    if (upper == QLatin1String("NET3"))
        return {L{0, {0, 0}, {0, 3.175}, {}}, L{60, {0, 0}, {0, 3.175}, {}},
                L{120, {0, 0}, {0, 3.175}, {}}};
    if (upper == QLatin1String("DASH"))
        return {L{0, {0, 0}, {3.175, 3.175}, {3.175, -3.175}}};
    if (upper == QLatin1String("BRICK"))
        return {L{0, {0, 0}, {0, 6.35}, {}}, L{90, {0, 0}, {6.35, 6.35}, {6.35, -6.35}},
                L{90, {6.35, 0}, {6.35, 6.35}, {-6.35, 6.35}}};
    if (upper == QLatin1String("CROSS"))
        return {L{0, {0, 0}, {6.35, 6.35}, {3.175, -9.525}},
                L{90, {1.5875, -1.5875}, {-6.35, 6.35}, {3.175, -9.525}}};
    if (upper == QLatin1String("DOTS"))
        return {L{0, {0, 0}, {0.79375, 1.5875}, {0, -1.5875}}};
    return {L{45, {0, 0}, {0, 3.175}, {}}};
}

}  // namespace

std::vector<HatchPatternLine> hatchPatternLines(const QString& name, double scale, double angle) {
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1.0;
    std::vector<HatchPatternLine> lines = unitPattern(name.trimmed().toUpper());
    const double a = degToRad(angle), c = std::cos(a), s = std::sin(a);
    for (HatchPatternLine& line : lines) {
        line.angle += angle;
        line.origin = {(line.origin.x * c - line.origin.y * s) * scale,
                       (line.origin.x * s + line.origin.y * c) * scale};
        // The unit patterns give the offset in the line's own direction; DXF and the hatch's
        // own lines hold it in the drawing's, turned with the line.
        const double la = degToRad(line.angle), lc = std::cos(la), ls = std::sin(la);
        line.offset = Point2{line.offset.x * lc - line.offset.y * ls,
                             line.offset.x * ls + line.offset.y * lc} *
                      scale;
        for (double& d : line.dashes)
            d *= scale;
    }
    return lines;
}

}  // namespace cad
