#include <QApplication>

#include "agent/AppLog.h"
#include "agent/MainDlg.h"
#include "agent/MiruonApp.h"
#include "agent/MiruonCommandLineInfo.h"
#include "support/DesktopSession.h"
#include "support/ProgramHelp.h"
#include "ui/wnd/X11Connection.h"

namespace {

support::ProgramHelp MiruonHelp() {
    return {
        QStringLiteral("Miruon"),
        QStringLiteral("The Orvelle tray agent: signs the member in to the web service, stays "
                       "in the notification area\nand checks for updates. A second start "
                       "makes the running agent open the home page.\nIts switches are read "
                       "in any letter case, after \"/\" or \"-\"; any other argument ends it "
                       "with exit code 2."),
        {{QStringLiteral("/AutoStart"),
          QStringLiteral("started at desktop log-in: wait up to 30 s for the web server")},
         {QStringLiteral("--type=VALUE"), QStringLiteral("run beside an agent that already runs")},
         {QStringLiteral("/NoUpdateCheck"),
          QStringLiteral("skip the update check; the updater starts the agent so after an "
                         "update that installed nothing")}},
        QStringLiteral("App.log in the folder of the registry value LogPath "
                       "(HKCU\\Software\\Orvelle\\Miruon),\n     or in %1 when it is empty")
            .arg(DefaultLogFolder())};
}

}  // namespace

int main(int argc, char** argv) {
    if (support::answerHelpOrVersion(MiruonHelp(), argc, argv))
        return 0;
    if (!support::refuseUnknownArguments(QStringLiteral("Miruon"), argc, argv,
                                         &CMiruonCommandLineInfo::Takes))
        return 2;
    if (!support::requireGraphicalSession("Miruon", argc, argv))
        return 1;

    support::preferX11OnWayland(argc, argv);
    QApplication application(argc, argv);
    support::forgetPlatformChoice();
    application.setQuitOnLastWindowClosed(false);  // the main window is never shown
    Ux::EndAtOnceWhenTheDisplayBreaks(
        [] { LogWarn(QStringLiteral("The connection to the display broke; the agent ends")); });
    SingleInstanceMessage();

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    CMiruonApp app(arguments);
    app.InitInstance();
    // As the framework does, also after a failed start-up.
    return app.ExitInstance();
}
