#include "viewer/MainToolbars.h"

#include <QMainWindow>
#include <QToolBar>
#include <initializer_list>
#include <string_view>

namespace {

struct ToolbarRow {
    const char* name;
    const char* title;                         // UTF-8
    std::initializer_list<const char*> items;  // action names, "-" a separator
};

const ToolbarRow kToolbars[] = {
    {"tbStandard",
     "표준",
     {"actNew", "actOpen", "actSave", "-", "actPrint", "actPrintPreview", "-", "actCut", "actCopy",
      "actPaste", "-", "actUndo", "actRedo"}},
    {"tbDraw",
     "그리기",
     {"actLayers", "actMatchProperties", "actLine", "actPolyline", "actArc", "actRectangle",
      "actCircle", "actHatch", "actMultilineText"}},
    {"tbInstruments",
     "도구",
     {"actZoomIn",   "actZoomOut",      "actDelete",    "actCopyObject", "-",         "actMirror",
      "actMove",     "actRotate",       "actScale",     "actTrim",       "actExtend", "actBreak",
      "actFillet",   "actExplode",      "actDimension", "actDistance",   "actArea",   "-",
      "actEndpoint", "actIntersection", "actMidpoint",  "actNearest",    "actNormal"}},
    // A row of its own below the three, which fill the narrowest window's width.
    {"tbView",
     "보기",
     {"acExplorer", "actCommandline", "actProperties", "-", "actZoomExtents", "actZoomWindow",
      "actZoomPrevious", "actPan", "-", "actRegen"}},
};

}  // namespace

void BuildMainToolbars(QMainWindow& window) {
    for (const ToolbarRow& row : kToolbars) {
        auto* toolbar = new QToolBar(QString::fromUtf8(row.title), &window);
        toolbar->setObjectName(QString::fromLatin1(row.name));
        toolbar->setFloatable(false);
        toolbar->setIconSize(QSize(16, 16));
        toolbar->setAllowedAreas(Qt::TopToolBarArea | Qt::LeftToolBarArea | Qt::RightToolBarArea);
        toolbar->toggleViewAction()->setEnabled(false);
        for (const char* item : row.items) {
            if (item == std::string_view("-"))
                toolbar->addSeparator();
            else
                toolbar->addAction(window.findChild<QAction*>(QString::fromLatin1(item),
                                                              Qt::FindDirectChildrenOnly));
        }
        if (toolbar->objectName() == QLatin1String("tbView"))
            window.addToolBarBreak(Qt::TopToolBarArea);
        window.addToolBar(Qt::TopToolBarArea, toolbar);
    }
}
