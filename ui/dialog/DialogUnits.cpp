#include "ui/dialog/DialogUnits.h"

#include <QFontMetrics>

namespace Ux {

int PointsToPixels(int points) {
    return MulDiv(points, 96, 72);
}

CFont CreateDialogFont(const QString& face, int pointSize, int weight, bool italic) {
    LOGFONT description;
    description.lfHeight = -PointsToPixels(pointSize);
    description.lfWeight = weight;
    description.lfItalic = italic;
    description.lfFaceName = face;
    CFont font;
    font.CreateFontIndirect(description);
    return font;
}

DialogBaseUnits GetDialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(width / 26 + 1) / 2, metrics.height()};
}

QRect MapDialogItem(int x, int y, int cx, int cy, const DialogBaseUnits& base) {
    return QRect(MulDiv(x, base.cx, 4), MulDiv(y, base.cy, 8), MulDiv(cx, base.cx, 4),
                 MulDiv(cy, base.cy, 8));
}

}  // namespace Ux
