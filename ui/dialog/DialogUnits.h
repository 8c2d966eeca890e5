#pragma once

#include <QFont>

#include "ui/gdi/Font.h"
#include "ui/gdi/WinTypes.h"

namespace Ux {

// The average character width and the character height of a dialog's font, which one
// horizontal dialog unit (a quarter of the width) and one vertical unit (an eighth of the
// height) are measured in.
struct DialogBaseUnits {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const DialogBaseUnits&, const DialogBaseUnits&) = default;
};

// Pixels of a point size at 96 dots per inch, the scale Windows calls 100 %.
int PointsToPixels(int points);

// A template's font: face, size in points, weight and slant; the face goes through fontconfig's
// substitutes as any face does, so "MS Shell Dlg" becomes what the system maps it to.
CFont CreateDialogFont(const QString& face, int pointSize, int weight, bool italic);

// As Windows measures them: the width of the 52 Latin letters halved and rounded,
// ((width / 26) + 1) / 2, and the font's height (ascent plus descent).
DialogBaseUnits GetDialogBaseUnits(const QFont& font);

// A place and size in dialog units as the dialog manager converts them: each of the four
// numbers on its own, so a control's pixel size does not depend on where it stands.
QRect MapDialogItem(int x, int y, int cx, int cy, const DialogBaseUnits& base);

}  // namespace Ux
