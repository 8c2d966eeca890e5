#pragma once

#include <tinyxml2.h>

#include <QString>

#include "ui/gdi/WinTypes.h"

namespace Ux {

// The skin file, Default.xml, read as the toolkit reads it: with tinyxml2, afresh each time,
// the first element of each name winning wherever the format is searched.
class SkinFile {
public:
    // Larger skin files, and larger pictures, are no skin's: they count as missing.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    struct WindowMatch {
        const tinyxml2::XMLElement* window = nullptr;
        const tinyxml2::XMLElement* target = nullptr;
    };

    // False for a file that is missing, not a regular file (a FIFO, a device), larger than
    // kMaxFileSize or not well-formed XML.
    bool Load(const QString& path);
    // The same for the bytes of a file read already.
    bool Parse(const QByteArray& bytes);

    // Skin, its first child element of that name.
    const tinyxml2::XMLElement* Root() const;
    const tinyxml2::XMLElement* Section(const char* name) const;

    // The frame of a window class: the first Window whose Targets name the class. A Window
    // without Image ends the search; a Target without Name ends the search through its
    // Window. Names are compared over 260 characters.
    WindowMatch FindWindow(const QString& className) const;

    // Attribute text as UTF-16; empty for an attribute that is missing.
    static QString Text(const tinyxml2::XMLElement* element, const char* name);
    // Present when it exists, also with empty text.
    static bool Has(const tinyxml2::XMLElement* element, const char* name);
    // A number read as atoi reads it: white space, a sign, digits up to the first other
    // character; 0 without digits; limited to the range of int.
    static int Number(const tinyxml2::XMLElement* element, const char* name);
    static int Number(const char* text);
    // A size or a position from the skin: Number, clamped to `screens` times the screen's
    // largest side either way, so no skin makes a window or a piece larger than the screen or
    // puts one farther off (a button's strip holds several cells of a button's size).
    static int Extent(const tinyxml2::XMLElement* element, const char* name, int screens = 1);
    static int OnScreen(int value, int screens = 1);
    // BkColor: the first character is skipped, the rest read as hexadecimal (as wcstol with base
    // 16 reads it, limited to 32 bits) and its low 24 bits taken as red, green, blue.
    static COLORREF Colour(const char* text);

private:
    tinyxml2::XMLDocument m_document;
};

}  // namespace Ux
