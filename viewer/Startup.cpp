#include "viewer/Startup.h"

#include <QApplication>
#include <QFile>
#include <memory>

#include "viewer/ConvertForm.h"
#include "viewer/FileOpenedNotice.h"
#include "viewer/ForceForeground.h"
#include "viewer/QtTranslation.h"
#include "viewer/ViewerLog.h"
#include "viewer/frmMiruonCAD.h"
#include "viewer/instances/AppInstances.h"

namespace {

const QString kProgramName = QStringLiteral("mrcad");

QStringList parametersOf(int argc, char** argv) {
    QStringList parameters;
    for (int i = 1; i < argc; ++i)
        parameters.append(QFile::decodeName(argv[i]));
    return parameters;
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
    const QStringList parameters = parametersOf(argc, argv);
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
