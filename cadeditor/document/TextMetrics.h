#pragma once

// Text as a drawing lays it out: special codes, mtext format codes, and the outline a text
// covers (estimated without fonts, for bounds and picking).

#include <array>

#include <QStringList>

#include "cadeditor/document/Entities.h"

namespace cad {

// TEXT's %% codes: %%c diameter, %%d degree, %%p plus-minus, %%% percent, %%nnn a character;
// %%u and %%o (under/overline toggles) are dropped.
QString textDisplayString(const QString& raw);

// MTEXT's paragraphs with the inline format codes (\P, \~, \\, {}, \f..;, \H..;, \C..;, \S..;,
// \L, \O, \K, ...) resolved to plain text.
QStringList mtextLines(const QString& raw);

// Width of a text of that cap height, as a rough average over Latin and Hangul glyphs.
double estimatedTextWidth(const QString& text, double height, double widthFactor);

// Where the text's baseline starts relative to its anchor, in text coordinates (x along the
// baseline), for the given width and cap height.
Point2 textBaselineOffset(int hJustify, int vJustify, double width, double height);

// The anchor point of a TEXT: the first alignment point for left/baseline texts, otherwise the
// second.
Point2 textAnchor(const TextEntity& text);

// MTEXT: where its first line's top-left is relative to the attachment point.
Point2 mtextTopLeftOffset(int attachment, double width, double blockHeight);

std::array<Point2, 4> textOutline(const TextEntity& text);
std::array<Point2, 4> mtextOutline(const MTextEntity& text);

}  // namespace cad
