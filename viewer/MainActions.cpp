#include "viewer/MainActions.h"

#include "viewer/frmMiruonCAD.h"

namespace {

using enum ActionKind;
using enum ActionRule;
using F = TfrmMiruonCAD;

const ActionRow kActions[] = {
    {&F::actNew, "actNew", "File", "새로 만들기(&N)...", "Ctrl+N", "New", Command, Always},
    {&F::actOpen, "actOpen", "File", "열기(&O)...", "Ctrl+O", "Open", Command, Always},
    {&F::actClose, "actClose", "File", "닫기(&C)", "", "Close", Command, Always},
    {&F::actSave, "actSave", "File", "저장(&S)", "Ctrl+S", "Save", Command, Always},
    {&F::actSaveAs, "actSaveAs", "File", "다른 이름으로 저장(&A)...", "Ctrl+Shift+S", "SaveAs",
     Command, Always},
    {&F::actPrintSetup, "actPrintSetup", "File", "인쇄 설정(&U)...", "", "MultipagePrinting",
     Command, Always},
    {&F::actPrintPreview, "actPrintPreview", "File", "인쇄 미리보기(&V)...", "", "PrintPreview",
     Command, Always},
    {&F::actPrint, "actPrint", "File", "인쇄(&P)...", "Ctrl+P", "Print", Command, Always},
    {&F::actExit, "actExit", "File", "종료(&X)", "Ctrl+Q", "", Exit, Always},

    {&F::actUndo, "actUndo", "Edit", "명령취소(&U)", "Ctrl+Z", "Undo", Command, Always},
    {&F::actRedo, "actRedo", "Edit", "명령복구(&R)", "Ctrl+Y", "Redo", Command, Always},
    {&F::actCut, "actCut", "Edit", "잘라내기(T)", "Ctrl+X", "Cut", Command, Selection},
    {&F::actCopy, "actCopy", "Edit", "복사(&C)", "Ctrl+C", "Copy", Command, Selection},
    {&F::actPaste, "actPaste", "Edit", "붙여넣기(&P)", "Ctrl+V", "Paste", Command, Always},
    {&F::actDelete, "actDelete", "Edit", "지우기(&A)", "Del", "Delete", Command, Selection},
    {&F::actSelectAll, "actSelectAll", "Edit", "전체 선택(&L)", "Ctrl+A", "Selectall", Command,
     Always},

    {&F::acExplorer, "acExplorer", "View", "탐색창", "", "Explorer", Toggle, Always},
    {&F::actCommandline, "actCommandline", "View", "명령창", "", "Commandline", Toggle, Always},
    {&F::actProperties, "actProperties", "View", "특성창", "", "Properties", Toggle, Always},
    {&F::actZoomIn, "actZoomIn", "View", "확대", "", "ZoomIn", Command, Always},
    {&F::actZoomOut, "actZoomOut", "View", "축소", "", "ZoomOut", Command, Always},
    {&F::actZoomExtents, "actZoomExtents", "View", "전체 보기(&E)", "", "ZoomExtents", Command,
     Always},
    {&F::actZoomWindow, "actZoomWindow", "View", "창 확대(&W)", "", "ZoomWindow", Command, Always},
    {&F::actZoomPrevious, "actZoomPrevious", "View", "이전 화면(&P)", "", "ZoomPrevious", Command,
     Always},
    {&F::actPan, "actPan", "View", "화면 이동(&N)", "", "Pan", Command, Always},
    {&F::actRegen, "actRegen", "View", "재생성(&G)", "", "Regen", Command, Always},

    {&F::actLine, "actLine", "Draw", "선(&L)", "", "Line", Command, Always},
    {&F::actPolyline, "actPolyline", "Draw", "폴리선(&P)", "", "Polyline", Command, Always},
    {&F::actArc, "actArc", "Draw", "호(&A)", "", "Arc", Command, Always},
    {&F::actRectangle, "actRectangle", "Draw", "직사각형(&G)", "", "Rectangle", Command, Always},
    {&F::actCircle, "actCircle", "Draw", "원(&C)", "", "Circle", Command, Always},
    {&F::actEllipse, "actEllipse", "Draw", "타원(&E)", "", "Ellipse", Command, Always},
    {&F::actPoint, "actPoint", "Draw", "점(&O)", "", "Point", Command, Always},
    {&F::actHatch, "actHatch", "Draw", "해치(&H)", "", "Hatch", Command, Always},
    {&F::actPen, "actPen", "Draw", "자유선(&F)", "", "Pen", Command, Always},
    {&F::actImage, "actImage", "Draw", "그림", "", "Image", Command, Always},
    {&F::actTable, "actTable", "Draw", "표", "", "Table", Command, Always},
    {&F::actMultilineText, "actMultilineText", "Draw", "문자(&M)...", "", "MultilineText", Command,
     Always},
    {&F::actMatchProperties, "actMatchProperties", "Draw", "특성일치", "", "MatchProperties",
     Command, Always},
    {&F::actLayers, "actLayers", "Draw", "레이어", "", "Layers", Panel, Always},
    {&F::actIntersection, "actIntersection", "Draw", "교차점", "", "Intersection", Toggle, Always},

    {&F::actCopyObject, "actCopyObject", "Instruments", "복사", "", "CopyObject", Command,
     Selection, "객체 복사"},
    {&F::actMirror, "actMirror", "Instruments", "대칭", "", "Mirror", Command, Selection},
    {&F::actMove, "actMove", "Instruments", "이동", "", "Move", Command, Selection},
    {&F::actRotate, "actRotate", "Instruments", "회전", "", "Rotate", Command, Selection},
    {&F::actScale, "actScale", "Instruments", "축척", "", "Scale", Command, Selection},
    {&F::actExtend, "actExtend", "Instruments", "연장", "", "Extend", Command, Selection},
    {&F::actExplode, "actExplode", "Instruments", "분해", "", "Explode", Command, Selection},
    {&F::actTrim, "actTrim", "Instruments", "선자르기", "", "Trim", Command, Always},
    {&F::actBreak, "actBreak", "Instruments", "끊기", "", "Break", Command, Always},
    {&F::actFillet, "actFillet", "Instruments", "모깎기", "", "Fillet", Command, Always},
    {&F::actDimension, "actDimension", "Instruments", "치수", "", "Dimension", Command, Always},
    {&F::actEndpoint, "actEndpoint", "Instruments", "끝점", "", "Endpoint", Toggle, Always},
    {&F::actMidpoint, "actMidpoint", "Instruments", "중간점", "", "Midpoint", Toggle, Always},
    {&F::actNearest, "actNearest", "Instruments", "근처점", "", "Nearest", Toggle, Always},
    {&F::actNormal, "actNormal", "Instruments", "수직", "", "Normal", Toggle, Always},

    {&F::actDistance, "actDistance", "Measure", "거리", "", "Distance", Command, Always},
    {&F::actArea, "actArea", "Measure", "면적", "", "Area", Command, Always},
    {&F::actPolylineLength, "actPolylineLength", "Measure", "꺽은선 길이", "", "PolylineLength",
     Command, Always},

    {&F::actHelp, "actHelp", "Help", "미르캐드 도움말", "F1", "", Help, Always},
    {&F::actHomePage, "actHomePage", "Help", "미르온 홈페이지", "", "", HomePage, Always},
    {&F::actAbout, "actAbout", "Help", "미르캐드 정보(&A)...", "", "", About, Always},
};

}  // namespace

std::span<const ActionRow> MainActionRows() {
    return kActions;
}
