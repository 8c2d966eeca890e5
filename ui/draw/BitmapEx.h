#pragma once

#include <QString>

#include "ui/gdi/Bitmap.h"
#include "ui/gdi/WinTypes.h"

namespace Ux {

class CDC;

// The toolkit's bitmap: decoded from a picture file, cut from another bitmap, and drawn
// plain, stretched or with one colour left out.
class CBitmapEx : public CBitmap {
public:
    CBitmapEx() = default;
    ~CBitmapEx() override = default;

    // Larger picture files, and pictures that decode to more, are no skin's.
    static constexpr qint64 kMaxPictureFileSize = 16 * 1024 * 1024;
    static constexpr int kMaxPictureMegabytes = 64;

    // Any format Qt's image readers decode, told by the bytes and not by the name's suffix.
    // False, holding no bitmap, when the file is missing, unreadable, not a regular file (a
    // FIFO, a device), larger than kMaxPictureFileSize or not a picture of at most
    // kMaxPictureMegabytes decoded.
    bool LoadFromFile(const QString& path);
    // Replaces this bitmap by the piece area of source; what lies outside source stays black.
    // False, leaving this bitmap as it was, when source holds no bitmap or area is empty.
    bool CopyFrom(const CBitmapEx* source, const RECT& area);

    // Draws the top-left sourceWidth × sourceHeight pixels into x, y, width, height,
    // stretched to the nearest pixel; a source size of 0 means the destination's.
    void Draw(CDC* dc, int x, int y, int width, int height, int sourceWidth = 0,
              int sourceHeight = 0) const;
    // Draws the piece at sourceX, sourceY, leaving dc's pixels where the piece has exactly
    // transparent; a source size of 0 means the destination's.
    void DrawTransparent(CDC* dc, int x, int y, int width, int height, int sourceX, int sourceY,
                         int sourceWidth, int sourceHeight, COLORREF transparent) const;
};

}  // namespace Ux
