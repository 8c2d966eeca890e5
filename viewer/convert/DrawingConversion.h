#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

class TCADEditor;

// What the conversion window and mrcad-convert share: the same control, the same texts.

// Whether the file at `path` is a drawing (DWG, binary or ASCII DXF) by its first bytes,
// whatever its name. Only a regular file is opened, without waiting.
bool IsDrawingFile(const QString& path);

// A PDF written over a drawing would lose it: throws EditorError, naming the PDF, when both
// paths name one file or when a drawing is where the PDF would go.
void RefuseToOverwriteDrawing(const QString& drawing, const QString& pdf);

// The size of mrcad-convert's pages: the drawing's own shape, a paper named (its long side
// along the drawing's), or a width and height in points.
struct PageChoice {
    double width = 0;  // points; 0: the drawing's shape, kDrawingPageSide on its long side
    double height = 0;
    bool turnsWithDrawing = false;
};
inline constexpr double kDrawingPageSide = 1024;

// "A4" (A0 to A5, Letter, Legal, Tabloid, any case) or "WIDTHxHEIGHT" in points, each from 3
// to 14400; nothing for any other text.
std::optional<PageChoice> ParsePageChoice(const QString& text);
// The page for a drawing whose extents are `width` × `height` (0 × 0 for an empty one).
QSizeF PageFor(const PageChoice& choice, double width, double height);

struct ConvertOptions {
    bool confine = false;  // pictures and references only from the drawing's folder and below
    PageChoice page;
};

// Loads the drawing into the control and saves it as the PDF with the options' pages (after
// the check above). Throws EditorError with the control's message when a step fails; nothing
// after it is done. Answers the notes of the load and the save: what was left out.
QStringList ConvertDrawing(TCADEditor& editor, const QString& drawing, const QString& pdf,
                           const ConvertOptions& options = {});
