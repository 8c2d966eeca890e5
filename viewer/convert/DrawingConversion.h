#pragma once

#include <QString>

class TCADEditor;

// What the conversion window and mrcad-convert share: the same control, the same texts.

// A PDF written over the drawing it comes from would lose the drawing: throws EditorError,
// naming the PDF, when both paths name one file.
void RefuseToOverwriteDrawing(const QString& drawing, const QString& pdf);

// Loads the drawing into the control and saves it as the PDF, as the conversion window does
// (after the check above). Throws EditorError with the control's message when a step fails;
// nothing after it is done.
void ConvertDrawing(TCADEditor& editor, const QString& drawing, const QString& pdf);
