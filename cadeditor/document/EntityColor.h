#pragma once

#include <cstdint>

#include <QColor>

namespace cad {

// The colour of an entity or layer as DXF gives it: an AutoCAD colour index (0 BYBLOCK,
// 256 BYLAYER, 1..255 a palette entry) and, where the drawing has one, a true colour that
// wins over the index.
struct EntityColor {
    static constexpr int16_t kByBlock = 0;
    static constexpr int16_t kByLayer = 256;

    int16_t index = kByLayer;
    bool hasTrueColor = false;
    uint32_t rgb = 0;  // 0xRRGGBB

    bool isByLayer() const { return !hasTrueColor && index == kByLayer; }
    bool isByBlock() const { return !hasTrueColor && index == kByBlock; }
    friend bool operator==(const EntityColor&, const EntityColor&) = default;
};

// The palette colour of an index (1..255); 7 is white on black and black on white, so the
// caller decides it.
QRgb aciToRgb(int index);

// The palette index nearest to a colour, for writers that only know indices.
int nearestAci(QRgb rgb);

}  // namespace cad
