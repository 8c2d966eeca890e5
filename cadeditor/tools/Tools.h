#pragma once

// The interactive commands. Each word of the catalog makes a fresh tool when it is given.

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "cadeditor/document/Geometry.h"
#include "cadeditor/tools/Tool.h"

namespace cad {

class Document;

std::unique_ptr<Tool> makeLineTool();
std::unique_ptr<Tool> makePolylineTool();
std::unique_ptr<Tool> makeArcTool();
std::unique_ptr<Tool> makeRectangleTool();
std::unique_ptr<Tool> makeCircleTool();
std::unique_ptr<Tool> makeEllipseTool();
std::unique_ptr<Tool> makeSplineTool();
std::unique_ptr<Tool> makePointTool();
std::unique_ptr<Tool> makeHatchTool();
std::unique_ptr<Tool> makePenTool();
std::unique_ptr<Tool> makeImageTool();
std::unique_ptr<Tool> makeTableTool();
std::unique_ptr<Tool> makeMultilineTextTool();
std::unique_ptr<Tool> makeMatchPropertiesTool();

enum class TransformKind { Copy, Move, Rotate, Scale, Mirror };
std::unique_ptr<Tool> makeTransformTool(TransformKind kind);
std::unique_ptr<Tool> makeExplodeTool();
std::unique_ptr<Tool> makeTrimTool(bool extend);
std::unique_ptr<Tool> makeBreakTool();
std::unique_ptr<Tool> makeFilletTool();
std::unique_ptr<Tool> makeDimensionTool();

// The view: a window to zoom to; the drawing dragged about by the mouse.
std::unique_ptr<Tool> makeZoomWindowTool();
std::unique_ptr<Tool> makePanTool();

enum class MeasureKind { Distance, Area, Length };
std::unique_ptr<Tool> makeMeasureTool(MeasureKind kind);

// Places a drawing fragment from the clipboard: at a picked point, or where it was.
std::unique_ptr<Tool> makePasteTool(std::unique_ptr<Document> fragment);
// Places a text from the clipboard as a multiline text at a picked point.
std::unique_ptr<Tool> makePasteTextTool(const QString& text);

// Asks for two corners of a window on the drawing and hands it on (what to print).
std::unique_ptr<Tool> makeWindowPickTool(std::function<void(const Box&)> picked);

// Works on the selection, or asks for objects first when nothing is selected.
std::unique_ptr<Tool> makeSelectionCommand(const QString& name,
                                           std::function<void(const std::vector<uint32_t>&)> work);

struct ToolWord {
    QString word;
    std::function<std::unique_ptr<Tool>()> make;
};
std::vector<ToolWord> toolCatalog();

}  // namespace cad
