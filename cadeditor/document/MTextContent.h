#pragma once

// What an MTEXT's string holds, its inline codes read: paragraphs (\P), column breaks (\N),
// words and blanks in the format they are set in — font (\f, \F), height (\H), width factor
// (\W), oblique angle (\Q), tracking (\T), colour (\C, \c), under-, over- and strike-through
// lines (\L \l, \O \o, \K \k), alignment in the line (\A) — in groups ({ }) that keep a format
// to themselves, stacked fractions (\S), paragraph indents and alignment (\p), and the %%
// codes for diameter, degree and plus-minus.

#include <vector>

#include <QFont>
#include <QString>

#include "cadeditor/document/EntityColor.h"

namespace cad {

struct MTextFormat {
    QFont font;
    double height = 1.0;  // cap height, drawing units
    double widthFactor = 1.0;
    double oblique = 0.0;   // degrees
    double tracking = 1.0;  // 1 normal spacing
    bool hasColor = false;  // a colour of its own; BYLAYER and BYBLOCK as the index says
    EntityColor color;
    bool underline = false, overline = false, strike = false;
    int align = 0;  // \A: 0 bottom, 1 centre, 2 top of the line
};

struct MTextItem {
    enum Kind : uint8_t { Word, Space, Tab, Stack };
    Kind kind = Word;
    int format = 0;            // index into MTextContent::formats
    QString text;              // a word (no blanks), or a stack's upper part
    QString lower;             // a stack's lower part
    char16_t stacking = u'/';  // '/' over a bar, '^' over without one, '#' diagonal
    bool breakBefore = false;  // a line may break before it although no blank comes first
    bool nonBreaking = false;  // a blank that keeps its neighbours on one line (\~)
};

struct MTextParagraph {
    std::vector<MTextItem> items;
    int startFormat = 0;     // the format at its start (an empty paragraph's height)
    bool newColumn = false;  // it starts the next column (\N)
    char16_t align = 0;      // \pq: 'l', 'c', 'r', 'j', 'd'; 0 by the attachment point
    // Drawing units; the first line's is added to the left one.
    double indentFirst = 0.0, indentLeft = 0.0, indentRight = 0.0;
};

struct MTextContent {
    std::vector<MTextFormat> formats;
    std::vector<MTextParagraph> paragraphs;
};

// `base` is the entity's own format: its style's font and its height.
MTextContent parseMText(const QString& raw, const MTextFormat& base);

}  // namespace cad
