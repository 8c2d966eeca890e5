#pragma once

// Rough text measures without fonts, for the frames of tolerances; texts themselves are laid
// out from their fonts (TextLayout).

#include <QStringList>

#include "cadeditor/document/Entities.h"

namespace cad {

// MTEXT's paragraphs with the inline format codes (\P, \~, \\, {}, \f..;, \H..;, \C..;, \S..;,
// \L, \O, \K, ...) resolved to plain text.
QStringList mtextLines(const QString& raw);

// Width of a text of that cap height, as a rough average over Latin and Hangul glyphs.
double estimatedTextWidth(const QString& text, double height, double widthFactor);

}  // namespace cad
