#include "viewer/MainMenu.h"

#include <QMainWindow>
#include <QMenuBar>
#include <initializer_list>
#include <string_view>

namespace {

struct MenuRow {
    const char* title;                         // UTF-8
    std::initializer_list<const char*> items;  // action names, "-" a separator
};

// Every menu has its access key, Alt and the letter opening it as in any program.
const MenuRow kMenus[] = {
    {"파일(&F)",
     {"actNew", "actOpen", "mnuRecentFiles", "actClose", "-", "actSave", "actSaveAs", "-",
      "actPrintSetup", "actPrintPreview", "actPrint", "-", "actExit"}},
    {"편집(&E)",
     {"actUndo", "actRedo", "-", "actCut", "actCopy", "actPaste", "-", "actDelete",
      "actSelectAll"}},
    {"보기(&V)",
     {"acExplorer", "actCommandline", "actLayers", "actProperties", "-", "actZoomIn", "actZoomOut",
      "actZoomExtents", "actZoomWindow", "actZoomPrevious", "actPan", "-", "actRegen"}},
    {"그리기(&D)",
     {"actLine", "actPolyline", "actRectangle", "-", "actCircle", "actEllipse", "actArc",
      "mnuSpline", "-", "actPoint", "actHatch", "-", "actPen", "actImage", "actTable",
      "actMultilineText"}},
    {"측정(&M)", {"actDistance", "actArea", "actPolylineLength"}},
    {"도움말(&H)", {"actHelp", "actHomePage", "-", "actAbout"}},
};

}  // namespace

void BuildMainMenu(QMainWindow& window) {
    QMenuBar* bar = window.menuBar();
    for (const MenuRow& row : kMenus) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(row.title));
        for (const char* item : row.items) {
            const QString name = QString::fromLatin1(item);
            if (item == std::string_view("-"))
                menu->addSeparator();
            else if (auto* submenu = window.findChild<QMenu*>(name, Qt::FindDirectChildrenOnly))
                menu->addMenu(submenu);
            else
                menu->addAction(window.findChild<QAction*>(name, Qt::FindDirectChildrenOnly));
        }
    }
}
