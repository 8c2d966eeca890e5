#include "viewer/Startup.h"

#include <QApplication>
#include <cstdio>
#include <memory>

#include "viewer/ConvertForm.h"
#include "viewer/FileOpenedNotice.h"
#include "viewer/ForceForeground.h"
#include "viewer/QtTranslation.h"
#include "viewer/ViewerArguments.h"
#include "viewer/ViewerLog.h"
#include "viewer/frmMiruonCAD.h"
#include "viewer/instances/AppInstances.h"

namespace {

const QString kProgramName = QStringLiteral("mrcad");

void say(FILE* stream, const QString& text) {
    std::fputs((text + u'\n').toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int runMainWindow(const QStringList& parameters, AppInstances& instances) {
    TfrmMiruonCAD form(parameters, &instances);
    QObject::connect(&instances, &AppInstances::switchToRequested, &form,
                     [&form] { ForceForeground(&form); });
    form.showMaximized();
    QApplication::exec();
    return 0;
}

int runConversion(const QStringList& parameters) {
    TConvertForm form(parameters);
    form.show();
    QApplication::exec();
    return 0;
}

}  // namespace

int RunViewer(int argc, char** argv) {
    const ViewerArguments arguments = ParseViewerArguments(argc, argv);
    if (arguments.help || arguments.version) {
        say(stdout, arguments.help ? ViewerHelpText() : ViewerVersionLine());
        return 0;
    }
    if (!HasGraphicalSession()) {
        say(stderr, NoGraphicalSessionText());
        return 1;
    }
    // A conversion runs here, so its paths stay as given; a drawing for the main window may be
    // handed to an instance started in another folder.
    const QStringList parameters = arguments.parameters.size() == 2
                                       ? arguments.parameters
                                       : AbsoluteParameters(arguments.parameters);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(kProgramName);
    installQtTranslation(application);

    std::unique_ptr<AppInstances> instances;
    if (parameters.size() != 2) {
        if (parameters.size() == 1)
            NotifyFileOpened(parameters.first());
        instances = std::make_unique<AppInstances>(kProgramName);
        if (!instances->CheckInstance(1)) {
            WriteViewerLog(QString(45, u'@'));
            instances->UserNotify(1);
            instances->SwitchTo(0);
            instances->SendCmdLineParams(QLatin1String(TfrmMiruonCAD::kClassName),
                                         platform::kNoWindow, parameters);
            instances->KillInstance();
        }
    }
    WriteViewerLog(QString(23, u'$'));

    return parameters.size() == 2 ? runConversion(parameters)
                                  : runMainWindow(parameters, *instances);
}
