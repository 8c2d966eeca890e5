#pragma once

#include <QFont>
#include <QString>

#include "ui/gdi/WinTypes.h"

namespace Ux {

// The description a font is created from. Heights are pixels: negative for the character
// height, positive for the cell height; 0 keeps the face's default size. Escapement is in
// tenths of a degree, counter-clockwise.
struct LOGFONT {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = FW_NORMAL;
    bool lfItalic = false;
    bool lfUnderline = false;
    bool lfStrikeOut = false;
    QString lfFaceName;
};

// A font as a value: a QFont and the escapement text is written at.
class CFont {
public:
    CFont() = default;
    explicit CFont(const QFont& font, int escapement = 0)
        : m_font(font), m_escapement(escapement) {}

    bool CreateFontIndirect(const LOGFONT& description);
    LOGFONT GetLogFont() const;

    const QFont& Font() const { return m_font; }
    int Escapement() const { return m_escapement; }

private:
    QFont m_font;
    int m_escapement = 0;
};

}  // namespace Ux
