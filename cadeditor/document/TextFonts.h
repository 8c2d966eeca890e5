#pragma once

#include <QFont>

#include "cadeditor/document/Document.h"

namespace cad {

// The system font a text style stands for. TrueType names keep their family (fontconfig finds
// a substitute); SHX fonts, which no one here has, are mapped by name to installed fonts of
// about their width, and Korean big fonts to the Nanum fonts. Whatever a face lacks comes from
// the style's big font, then from Nanum Barun Gothic, which holds Hangul and Latin.
QFont styleFont(const Document& document, const QString& styleName);

// The index of a text's style, STANDARD for one that names none; -1 when it is missing.
int textStyleOf(const Document& document, const QString& styleName);

// The font of a font file as a style or MTEXT's \F names it ("romans.shx", "arial.ttf"), with
// a big font for what it lacks.
QFont fileFont(const QString& fontFile, const QString& bigFontFile = {});

// The font of a family as MTEXT's \f names it ("Arial", "굴림"), bold or italic.
QFont familyFont(const QString& family, bool bold, bool italic);

// Cap height over pixel size of the font, which maps a drawing's text height to a font size.
double capHeightRatio(const QFont& font);

}  // namespace cad
