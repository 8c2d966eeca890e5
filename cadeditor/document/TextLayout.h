#pragma once

// Texts laid out as they are drawn, from the fonts' own measures (FontMeasure): TEXT with its
// justification, fitted and aligned widths, width factor, oblique angle, backward and
// upside-down flags and its %% codes; MTEXT with its inline codes, paragraphs one below the
// other, wrapping at its width, columns, stacked fractions and attachment point. The extents,
// the screen, the paper and the PDF all place text through these.

#include <array>
#include <vector>

#include <QFont>
#include <QString>
#include <QTransform>

#include "cadeditor/document/Document.h"

namespace cad {

// Characters in one font, size and colour on one baseline.
struct TextRun {
    QString text;
    QFont font;              // family and style; whoever paints it sizes it
    double capRatio = 0.72;  // the font's cap height in ems
    double height = 1.0;     // cap height, drawing units
    double widthFactor = 1.0;
    double oblique = 0.0;   // degrees, slanted to the right
    Point2 origin;          // where its baseline starts, in the text's frame
    double width = 0.0;     // its advance along the baseline
    bool hasColor = false;  // a colour of its own (MTEXT's \C, \c)
    EntityColor color;

    // Font pixels (y down, baseline at 0) to the text's frame.
    QTransform glyphTransform(double pixelSize) const;
};

// A line the text draws beside its glyphs: under-, over- or strike-through lines, a fraction's
// bar. Its thickness follows the text's height.
struct TextStroke {
    Point2 from, to;
    double height = 1.0;  // of the text it belongs to
    bool hasColor = false;
    EntityColor color;
};

struct TextLayout {
    std::vector<TextRun> runs;
    std::vector<TextStroke> strokes;
    // The text's frame: its insertion point, turned, mirrored by the backward and upside-down
    // flags.
    Point2 anchor;
    double rotation = 0.0;  // degrees
    bool backward = false, upsideDown = false;
    Box ink;  // what its glyphs and strokes cover, in the frame

    bool isEmpty() const { return runs.empty() && strokes.empty(); }
    QTransform frame() const;               // the frame to world coordinates
    std::array<Point2, 4> outline() const;  // the ink's box in world coordinates
};

TextLayout layoutText(const Document& document, const TextEntity& text);
TextLayout layoutMText(const Document& document, const MTextEntity& text);

// Where a run stands on a device when it needs no transformation of its own (level, neither
// stretched nor slanted, the device's axes those of the drawing's at one scale): the start of
// its baseline and its em in device pixels. The renderer and the PDF writer's own texts both
// place text through this.
bool uprightPlacement(const TextRun& run, const QTransform& frameToDevice, QPointF* baseline,
                      double* emPixels);

}  // namespace cad
