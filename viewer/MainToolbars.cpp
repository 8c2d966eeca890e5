#include "viewer/MainToolbars.h"

#include <QMainWindow>
#include <QToolBar>
#include <initializer_list>
#include <string_view>

namespace {

struct ToolbarSpec {
    const char* name;
    const char* title;                         // UTF-8
    std::initializer_list<const char*> items;  // action names, "-" a separator
};

const ToolbarSpec kToolbars[] = {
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
};

}  // namespace

void BuildMainToolbars(QMainWindow& window) {
    for (const ToolbarSpec& spec : kToolbars) {
        auto* toolbar = new QToolBar(QString::fromUtf8(spec.title), &window);
        toolbar->setObjectName(QString::fromLatin1(spec.name));
        toolbar->setFloatable(false);
        toolbar->setIconSize(QSize(16, 16));
        toolbar->setAllowedAreas(Qt::TopToolBarArea | Qt::LeftToolBarArea | Qt::RightToolBarArea);
        toolbar->toggleViewAction()->setEnabled(false);
        for (const char* item : spec.items) {
            if (item == std::string_view("-"))
                toolbar->addSeparator();
            else
                toolbar->addAction(window.findChild<QAction*>(QString::fromLatin1(item),
                                                              Qt::FindDirectChildrenOnly));
        }
        window.addToolBar(Qt::TopToolBarArea, toolbar);
    }
}
