#pragma once

#include <QFont>

#include "cadeditor/document/Document.h"

namespace cad {

// The system font a text style stands for: TrueType names keep their family (fontconfig finds
// a substitute), SHX fonts and missing ones fall back to Nanum Gothic, which also holds Hangul.
QFont styleFont(const Document& document, const QString& styleName);

// Cap height over pixel size of the font, which maps a drawing's text height to a font size.
double capHeightRatio(const QFont& font);

}  // namespace cad
