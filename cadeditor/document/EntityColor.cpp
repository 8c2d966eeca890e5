#include "cadeditor/document/EntityColor.h"

#include <array>
#include <limits>

namespace cad {

namespace {

std::array<QRgb, 256> buildPalette() {
    std::array<QRgb, 256> palette{};
    const QRgb basic[10] = {qRgb(0, 0, 0),      qRgb(255, 0, 0),     qRgb(255, 255, 0),
                            qRgb(0, 255, 0),    qRgb(0, 255, 255),   qRgb(0, 0, 255),
                            qRgb(255, 0, 255),  qRgb(255, 255, 255), qRgb(128, 128, 128),
                            qRgb(192, 192, 192)};
    for (int i = 0; i < 10; ++i)
        palette[i] = basic[i];
    // 10..249: 24 hues of 15 degrees, five brightness steps, each full and half saturated.
    const double values[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
    for (int i = 10; i < 250; ++i) {
        const int hue = ((i - 10) / 10) * 15;
        const int step = (i % 10) / 2;
        const bool pale = (i % 2) == 1;
        palette[i] = QColor::fromHsvF(hue / 360.0, pale ? 0.5 : 1.0, values[step]).rgb();
    }
    const int grays[6] = {51, 91, 132, 173, 214, 255};
    for (int i = 0; i < 6; ++i)
        palette[250 + i] = qRgb(grays[i], grays[i], grays[i]);
    return palette;
}

const std::array<QRgb, 256>& palette() {
    static const std::array<QRgb, 256> table = buildPalette();
    return table;
}

}  // namespace

QRgb aciToRgb(int index) {
    if (index < 1 || index > 255)
        return palette()[7];
    return palette()[index];
}

int nearestAci(QRgb rgb) {
    int best = 7;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 1; i < 256; ++i) {
        const QRgb c = palette()[i];
        const int dr = qRed(c) - qRed(rgb), dg = qGreen(c) - qGreen(rgb),
                  db = qBlue(c) - qBlue(rgb);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace cad
