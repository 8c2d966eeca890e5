#include "viewer/Startup.h"

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "viewer/ConvertForm.h"
#include "viewer/FileOpenedNotice.h"
#include "viewer/ForceForeground.h"
#include "viewer/QtTranslation.h"
#include "viewer/ViewerArguments.h"
#include "viewer/ViewerLog.h"
#include "viewer/ViewerSettings.h"
#include "viewer/frmMiruonCAD.h"
#include "viewer/instances/AppInstances.h"

namespace {

const QString kProgramName = QStringLiteral("mrcad");

// Qt's file dialog dates and sizes its files in the system's formats: Korean as the rest of
// the program, unless the member's own settings name every category (LC_ALL). Qt reads the
// locale once, when the application is made; the programs the viewer starts get the member's
// environment back.
class KoreanSystemLocale {
public:
    KoreanSystemLocale() {
        if (!qEnvironmentVariableIsEmpty("LC_ALL"))
            return;
        for (const char* category : {"LC_MESSAGES", "LC_TIME", "LC_NUMERIC"}) {
            const QByteArray set = qgetenv(category);
            if ((set.isEmpty() ? qgetenv("LANG") : set).startsWith("ko"))
                continue;
            m_changed.push_back({category, set});
            qputenv(category, "ko_KR.UTF-8");
        }
    }
    // Once Qt has read it.
    void restore() {
        (void)QLocale::system().name();
        for (const auto& [category, value] : m_changed) {
            if (value.isEmpty())
                qunsetenv(category);
            else
                qputenv(category, value);
        }
        m_changed.clear();
    }

private:
    std::vector<std::pair<const char*, QByteArray>> m_changed;
};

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
        say(stderr, NoGraphicalSessionText(arguments.parameters.size() == 2));
        return 1;
    }
    // A conversion runs here, so its paths stay as given; a drawing for the main window may be
    // handed to an instance started in another folder.
    const QStringList parameters = arguments.parameters.size() == 2
                                       ? arguments.parameters
                                       : AbsoluteParameters(arguments.parameters);
    KoreanSystemLocale korean;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    korean.restore();
    QApplication::setApplicationName(kProgramName);
    ViewerSettings::shareWithTheControl();
    installQtTranslation(application);
    // Korean throughout, dates and numbers of Qt's own dialogs too, whatever the system's locale.
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));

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
