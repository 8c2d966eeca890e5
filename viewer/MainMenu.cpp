#include "viewer/MainMenu.h"

#include <QMainWindow>
#include <QMenuBar>
#include <initializer_list>
#include <string_view>

namespace {

struct MenuSpec {
    const char* title;                         // UTF-8
    std::initializer_list<const char*> items;  // action names, "-" a separator
};

const MenuSpec kMenus[] = {
    {"파일",
     {"actNew", "actOpen", "actClose", "-", "actSave", "actSaveAs", "-", "actPrintSetup",
      "actPrintPreview", "actPrint", "-", "actExit"}},
    {"편집(&E)",
     {"actUndo", "actRedo", "-", "actCut", "actCopy", "actPaste", "-", "actDelete",
      "actSelectAll"}},
    {"보기", {"acExplorer", "actCommandline", "-", "actZoomIn", "actZoomOut"}},
    {"그리기",
     {"actLine", "actPolyline", "actRectangle", "-", "actCircle", "actEllipse", "actArc",
      "mnuSpline", "-", "actPoint", "actHatch", "-", "actPen", "actImage", "actTable",
      "actMultilineText"}},
    {"측정", {"actDistance", "actArea", "actPolylineLength"}},
    {"도움말", {"actHelp", "actHomePage"}},
};

}  // namespace

void BuildMainMenu(QMainWindow& window) {
    QMenuBar* bar = window.menuBar();
    for (const MenuSpec& spec : kMenus) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(spec.title));
        for (const char* item : spec.items) {
            if (item == std::string_view("-"))
                menu->addSeparator();
            else
                menu->addAction(window.findChild<QAction*>(QString::fromLatin1(item),
                                                           Qt::FindDirectChildrenOnly));
        }
    }
}
