#include <QApplication>

#include "support/DesktopSession.h"
#include "support/ProgramHelp.h"
#include "updater/PatchwellApp.h"
#include "updater/UpdaterLog.h"

namespace {

support::ProgramHelp PatchwellHelp() {
    return {QStringLiteral("Patchwell"),
            QStringLiteral("The Orvelle updater: when the web server publishes a version other "
                           "than the installed agent's,\nit downloads the setup program with a "
                           "progress bar, checks its signature and starts it\nsilently. It takes "
                           "no arguments; the agent starts it."),
            {},
            QStringLiteral("Patchwell-YYYY-MM-DD.log, one per day, in the folder of the registry "
                           "value LogPath\n     (HKCU\\Software\\Orvelle\\Miruon), or in %1 when "
                           "it is empty; only when an update is due")
                .arg(DefaultUpdaterLogFolder())};
}

}  // namespace

int main(int argc, char** argv) {
    if (support::answerHelpOrVersion(PatchwellHelp(), argc, argv))
        return 0;
    // It takes no arguments: one given is a mistake, not something to leave unsaid.
    if (!support::refuseUnknownArguments(QStringLiteral("Patchwell"), argc, argv,
                                         [](const QString&) { return false; }))
        return 2;
    if (!support::requireGraphicalSession("Patchwell", argc, argv))
        return 1;

    support::preferX11OnWayland(argc, argv);
    QApplication application(argc, argv);
    support::forgetPlatformChoice();
    CPatchwellApp app;
    app.InitInstance();
    return app.ExitInstance();
}
