#include "cadeditor/tools/Tools.h"

namespace cad {

std::vector<ToolWord> toolCatalog() {
    auto transform = [](TransformKind kind) { return [kind] { return makeTransformTool(kind); }; };
    auto measure = [](MeasureKind kind) { return [kind] { return makeMeasureTool(kind); }; };
    return {
        {QStringLiteral("Line"), makeLineTool},
        {QStringLiteral("Polyline"), makePolylineTool},
        {QStringLiteral("Arc"), makeArcTool},
        {QStringLiteral("Rectangle"), makeRectangleTool},
        {QStringLiteral("Circle"), makeCircleTool},
        {QStringLiteral("Ellipse"), makeEllipseTool},
        {QStringLiteral("Spline"), makeSplineTool},
        {QStringLiteral("Point"), makePointTool},
        {QStringLiteral("Hatch"), makeHatchTool},
        {QStringLiteral("Pen"), makePenTool},
        {QStringLiteral("Image"), makeImageTool},
        {QStringLiteral("Table"), makeTableTool},
        {QStringLiteral("MultilineText"), makeMultilineTextTool},
        {QStringLiteral("MatchProperties"), makeMatchPropertiesTool},
        {QStringLiteral("CopyObject"), transform(TransformKind::Copy)},
        {QStringLiteral("Move"), transform(TransformKind::Move)},
        {QStringLiteral("Rotate"), transform(TransformKind::Rotate)},
        {QStringLiteral("Scale"), transform(TransformKind::Scale)},
        {QStringLiteral("Mirror"), transform(TransformKind::Mirror)},
        {QStringLiteral("Explode"), makeExplodeTool},
        {QStringLiteral("Trim"), [] { return makeTrimTool(false); }},
        {QStringLiteral("Extend"), [] { return makeTrimTool(true); }},
        {QStringLiteral("Break"), makeBreakTool},
        {QStringLiteral("Fillet"), makeFilletTool},
        {QStringLiteral("Dimension"), makeDimensionTool},
        {QStringLiteral("Distance"), measure(MeasureKind::Distance)},
        {QStringLiteral("Area"), measure(MeasureKind::Area)},
        {QStringLiteral("PolylineLength"), measure(MeasureKind::Length)},
        {QStringLiteral("ZoomWindow"), makeZoomWindowTool},
        {QStringLiteral("Pan"), makePanTool},
    };
}

}  // namespace cad
