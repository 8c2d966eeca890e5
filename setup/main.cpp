// MiruonSetup: installs, updates and removes the Orvelle suite for the current user. The
// programs travel inside this file as its payload, signed with it.

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <optional>

#include "platform/ipc/NamedMutex.h"
#include "setup/SetupCommandLine.h"
#include "setup/install/AgentProcess.h"
#include "setup/install/Installer.h"
#include "setup/install/Registration.h"
#include "setup/install/SetupLog.h"
#include "setup/install/Uninstaller.h"
#include "setup/window/SetupSkin.h"
#include "setup/window/SetupWindow.h"
#include "support/DesktopSession.h"
#include "support/ProgramHelp.h"

using namespace setup;

namespace {

// Exit codes: 0 for done, 1 for a run that failed or was refused, 2 for a command line that could
// not be read.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

support::ProgramHelp setupHelp() {
    return {QStringLiteral("MiruonSetup"),
            QStringLiteral("Installs the Orvelle suite (Miruon, the programs that come with it, "
                           "its menu entries,\nits start at log-in and the updater's task) for "
                           "you alone, into\n$XDG_DATA_HOME/Orvelle/Miruon; over an installed "
                           "version, it updates it.\nWithout switches it shows a window."),
            {{QStringLiteral("/S"),
              QStringLiteral("silent: no window; the outcome is the exit code (0 done, 1 failed) "
                             "and a line on the terminal")},
             {QStringLiteral("/Uninstall"), QStringLiteral("remove the installation")},
             {QStringLiteral("/RemoveSettings"),
              QStringLiteral("with /Uninstall: remove your settings and logs too")},
             {QStringLiteral("/ReplacePublisher"),
              QStringLiteral("install over a Miruon that another publisher signed")}},
            QStringLiteral("MiruonSetup.log in the folder of the registry value LogPath "
                           "(HKCU\\Software\\Orvelle\\Miruon)")};
}

// Writes the text as bytes with their length, not as a printf format, so a "%" in a path or
// message is printed as it is. The encoding is that of the user's locale.
void printLine(FILE* stream, const QString& text) {
    const QByteArray bytes = (QStringLiteral("MiruonSetup: ") + text + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// Turns an outcome into the exit code and one line on the terminal: stdout for success, stderr for
// failure. A failure also goes to the setup log here; on success nothing is added to the log at
// this point.
int finish(const InstallLayout& layout, const SetupOutcome& outcome) {
    if (outcome.ok) {
        printLine(stdout, outcome.message);
        return 0;
    }
    appendSetupLog(recordedFolders(layout).logPath,
                   QStringLiteral("Setup failed: ") + outcome.message);
    printLine(stderr, outcome.message);
    return kFailed;
}

// The run without a window. Removal returns before the payload is loaded, since it needs none of
// it.
int runSilently(const SetupCommandLine& line, const InstallLayout& layout) {
    if (line.uninstall)
        return finish(layout, uninstall(layout, line.removeSettings));
    // `image` is declared before `installer`, so it is destroyed after it and stays valid for the
    // whole installation.
    const SetupImage image = SetupImage::loadOwn();
    Installer installer(image, layout);
    installer.setReplacePublisher(line.replacePublisher);
    const SetupOutcome outcome = installer.install();
    // The new agent, or the previous one again when it had to end for a switch that failed.
    qint64 agent = 0;
    // When the installation fails before the agent had to end, neither condition holds: `agent`
    // stays 0, the running agent is left alone and no process line is printed.
    if (outcome.ok || installer.endedAgent())
        agent = startAgent(layout.program(QString::fromLatin1(kAgentProgram)));
    // Called before the process line is printed, so the outcome comes first on the terminal; the
    // code is kept because that line must not change it.
    const int exitCode = finish(layout, outcome);
    // Whoever started the setup can end that agent, and no other, by its number.
    if (agent)
        printLine(stdout, QStringLiteral("the agent runs as process %1").arg(agent));
    return exitCode;
}

}  // namespace

// Control passes through help, the command line and the lock on a second setup before it reaches
// the silent run or the window. The application object is made late, in the branch that needs it,
// because its kind differs: QCoreApplication for a silent run, QApplication where widgets are
// shown.
int main(int argc, char** argv) {
    // Answered before the lock is taken, so help and version work while another setup runs.
    if (support::answerHelpOrVersion(setupHelp(), argc, argv))
        return 0;
    // Converted by hand because no application object exists yet to supply the arguments; index 0,
    // the program's name, is skipped.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const SetupCommandLine line = SetupCommandLine::parse(arguments);
    if (!line.error.isEmpty()) {
        printLine(stderr, line.error + QStringLiteral("; --help lists the switches"));
        return kUsageError;
    }
    const InstallLayout layout = InstallLayout::current();
    // One setup program of the member's at a time, from its start to its end: a second one
    // would install or remove under the first one's window and leave it telling what no
    // longer holds.
    const platform::NamedMutex instance(QStringLiteral("MiruonSetup.instance"));
    if (instance.alreadyExisted()) {
        // A silent run short-circuits the check for a graphical session and reports on the
        // terminal; so does a run that has no session to show a box in.
        if (line.silent || !support::requireGraphicalSession("MiruonSetup", argc, argv)) {
            printLine(stderr, QStringLiteral("another Miruon setup is running; wait until it has "
                                             "ended, then start this one again"));
            return kFailed;
        }
        // A message box is a widget and needs a QApplication, which this early exit has to make
        // for itself.
        QApplication application(argc, argv);
        QMessageBox box(QMessageBox::Information, QStringLiteral("미르온 설치"),
                        QStringLiteral("미르온 설치 프로그램이 이미 실행 중입니다.\n그 창이 "
                                       "닫힌 뒤 다시 시작해 주십시오."),
                        QMessageBox::Ok);
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        ok->setText(QStringLiteral("확인"));
        ok->setIcon(QIcon());
        box.exec();
        return kFailed;
    }
    if (line.silent) {
        // Without widgets the core application is enough, so a silent run needs no display.
        QCoreApplication application(argc, argv);
        return runSilently(line, layout);
    }

    if (!support::requireGraphicalSession("MiruonSetup", argc, argv))
        return kFailed;
    QApplication application(argc, argv);
    // Made after the application and before the window, so it is in place when the dialog is
    // created and is destroyed after it.
    const SetupSkin skin;
    // Empty for an uninstall, which gets a null pointer. The window keeps a pointer into this
    // object, so it must be declared before the window and outlive it.
    std::optional<SetupImage> image;
    if (!line.uninstall)
        image = SetupImage::loadOwn();
    SetupWindow window(line.uninstall ? SetupWindow::Mode::Uninstall : SetupWindow::Mode::Install,
                       image ? &*image : nullptr, layout);
    window.setReplacePublisher(line.replacePublisher);
    // Stays false until the window reports an outcome, so closing the window without starting
    // anything exits with 1.
    bool succeeded = false;
    // Connected before DoModal(), because an unusable image makes the window report its failure
    // while the dialog is still being set up.
    QObject::connect(&window, &SetupWindow::outcome, [&](bool ok) { succeeded = ok; });
    window.DoModal();
    return succeeded ? 0 : kFailed;
}
