#include <QApplication>

#include "agent/MainDlg.h"
#include "agent/MiruonApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);  // the main window is never shown
    SingleInstanceMessage();

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    CMiruonApp app(arguments);
    app.InitInstance();
    // As the framework does, also after a failed start-up.
    return app.ExitInstance();
}
