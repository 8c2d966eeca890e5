/*
 * Finds a piece's number by its place in a table of names; CSkinWnd::LoadParts stores each piece
 * under that number.
 */
#include "ui/frame/SkinPart.h"

#include <array>

namespace Ux {

int SkinPartNumberOf(const QString& name) {
    // The index is the enum value, so the order must follow SkinPartNumber entry by entry:
    // "Caption" at index 12 is PART_CAPTION.
    static const std::array<QString, PART_OTHER> names = {
        QStringLiteral("TopLeft"),     QStringLiteral("Top"),        QStringLiteral("TopRight"),
        QStringLiteral("LeftTop"),     QStringLiteral("Left"),       QStringLiteral("LeftBottom"),
        QStringLiteral("RightTop"),    QStringLiteral("Right"),      QStringLiteral("RightBottom"),
        QStringLiteral("BottomLeft"),  QStringLiteral("Bottom"),     QStringLiteral("BottomRight"),
        QStringLiteral("Caption"),     QStringLiteral("SystemMenu"), QStringLiteral("Minimize"),
        QStringLiteral("Maximize"),    QStringLiteral("Restore"),    QStringLiteral("Close"),
        QStringLiteral("CaptionText"),
    };
    for (int number = 0; number < PART_OTHER; ++number) {
        if (names[number] == name)
            return number;
    }
    return PART_OTHER;
}

}  // namespace Ux
