#include "ui/wnd/MainWnd.h"

#include <QPointer>
#include <QWidget>

namespace Ux {

namespace {

// Used on the user-interface thread only.
QPointer<QWidget>& MainWindow() {
    static QPointer<QWidget> window;
    return window;
}

}  // namespace

QWidget* AfxGetMainWnd() {
    return MainWindow();
}

void AfxSetMainWnd(QWidget* window) {
    MainWindow() = window;
}

}  // namespace Ux
