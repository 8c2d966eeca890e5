#pragma once

#include <QString>
#include <memory>

#include "ui/draw/BitmapEx.h"
#include "ui/gdi/WinTypes.h"

namespace Ux {

// The pieces of a skinned frame by number, as the skin file names them.
enum SkinPartNumber {
    PART_TOPLEFT = 0,
    PART_TOP,
    PART_TOPRIGHT,
    PART_LEFTTOP,
    PART_LEFT,
    PART_LEFTBOTTOM,
    PART_RIGHTTOP,
    PART_RIGHT,
    PART_RIGHTBOTTOM,
    PART_BOTTOMLEFT,
    PART_BOTTOM,
    PART_BOTTOMRIGHT,
    PART_CAPTION,
    PART_SYSTEMMENU,
    PART_MINIMIZE,
    PART_MAXIMIZE,
    PART_RESTORE,
    PART_CLOSE,
    PART_CAPTIONTEXT,
    PART_OTHER,
};

// The number of a piece name (case-sensitive); PART_OTHER for any other name.
int SkinPartNumberOf(const QString& name);

// One piece of a skinned frame: its rectangle in the frame picture (for "CaptionText" its
// place in the window), its position in the window, and its picture, none for an empty
// rectangle.
struct SkinPart {
    int number = PART_OTHER;
    RECT rect;
    int posX = 0;
    int posY = 0;
    std::unique_ptr<CBitmapEx> picture;

    int Width() const { return rect.Width(); }
    int Height() const { return rect.Height(); }
};

}  // namespace Ux
