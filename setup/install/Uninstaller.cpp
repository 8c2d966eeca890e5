#include "setup/install/Uninstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/ipc/NamedMutex.h"
#include "setup/install/AgentProcess.h"
#include "setup/install/DesktopIntegration.h"
#include "setup/install/FailureText.h"
#include "setup/install/Registration.h"
#include "setup/install/SetupLog.h"
#include "setup/install/TreeSwitch.h"
#include "setup/install/UpdaterUnit.h"

namespace setup {

namespace {

// Only the suite's own files, never the folder as a whole: LogPath may name a folder that
// holds other things too.
void removeFiles(const QString& folder, const QStringList& patterns) {
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    for (const QString& name : dir.entryList(patterns, QDir::Files | QDir::Hidden))
        dir.remove(name);
    QDir().rmdir(folder);
}

}  // namespace

SetupOutcome uninstall(const InstallLayout& layout, bool removeSettings,
                       const SetupProgress& progress) {
    const auto report = [&](int percent, const QString& step) {
        if (progress)
            progress(percent, step);
    };
    const platform::NamedMutex running(QString::fromLatin1(kSetupProgram));
    if (running.alreadyExisted())
        return {false,
                QStringLiteral("A Miruon setup is running. Wait until it has ended, then "
                               "start the uninstall again."),
                QStringLiteral("다른 미르온 설치 프로그램이 실행 중입니다. 그 프로그램이 끝난 뒤 "
                               "제거를 다시 시작해 주십시오.")};

    report(10, QStringLiteral("미르온을 종료하는 중"));
    TreeSwitch trees(layout.appPath, layout.staging, layout.previous, memberFolders());
    trees.recover();
    const QString agent = layout.program(QString::fromLatin1(kAgentProgram));
    const bool wasInstalled = QFileInfo(agent).isFile();
    // What it removed, for the log: the member and the support read there what a run did.
    QStringList removed;
    if (endRunningAgents(agent))
        removed << QStringLiteral("ended the running agent");

    report(30, QStringLiteral("데스크톱에서 미르온을 제거하는 중"));
    const InstalledFolders folders = recordedFolders(layout);
    unregister(removeSettings);
    removed << (removeSettings ? QStringLiteral("removed the start at log-in and the settings key")
                               : QStringLiteral("removed the start at log-in"));
    const bool hadUnit = QFileInfo::exists(layout.unitFile);
    removeUpdaterUnit(layout);
    reloadUserManager();
    if (hadUnit)
        removed << QStringLiteral("removed the updater's task ") + layout.unitFile;
    const QStringList shared = sharedFiles(layout.appPath);
    removeSharedFiles(layout, shared);
    if (!shared.isEmpty())
        removed << QStringLiteral("removed %1 menu entries and icons").arg(shared.size());

    report(60, QStringLiteral("프로그램을 제거하는 중"));
    // The agent first: a folder without it is no installation, should this run be cut short.
    QFile::remove(agent);
    const QStringList kept = removeSettings ? QStringList() : memberFolders();
    for (const QString& entry :
         QDir(layout.appPath)
             .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (!kept.contains(entry) && !TreeSwitch::removeTree(layout.appPath + u'/' + entry))
            return {false, writeFailureText(errno ? errno : EIO, layout.appPath + u'/' + entry),
                    writeFailureShown(errno ? errno : EIO, layout.appPath + u'/' + entry)};
    }
    QDir().rmdir(layout.appPath);
    QDir().rmdir(layout.vendorFolder);
    if (wasInstalled)
        removed << QStringLiteral("removed the programs from ") + layout.appPath;

    removeFiles(folders.tempPath,
                {QStringLiteral("MiruonSetup"), QStringLiteral("MiruonSetup.exe")});
    if (removeSettings) {
        removeFiles(folders.logPath,
                    {QStringLiteral("App.log"), QStringLiteral("App.log.*"),
                     QStringLiteral("Patchwell-*.log"), QStringLiteral("MiruonSetup.log")});
    }
    for (const QString& folder : {folders.logPath, folders.tempPath})
        QDir().rmdir(QFileInfo(folder).path());  // "orvelle", when nothing else is in it

    // The log goes with the other logs when those are removed.
    if (!removeSettings) {
        appendSetupLog(folders.logPath,
                       (wasInstalled ? QStringLiteral("Uninstall: ")
                                     : QStringLiteral("Uninstall (Miruon was not installed): ")) +
                           removed.join(QStringLiteral("; ")) +
                           QStringLiteral("; the settings and logs are kept"));
    }
    report(100, QStringLiteral("완료"));
    if (!wasInstalled)
        return {true, QStringLiteral("Miruon was not installed; nothing of it is left."),
                QStringLiteral("미르온이 설치되어 있지 않았습니다. 남은 것은 없습니다.")};
    if (removeSettings)
        return {true, QStringLiteral("Miruon is removed, with your settings and logs."),
                QStringLiteral("미르온을 설정, 기록과 함께 제거했습니다.")};
    return {true,
            QStringLiteral("Miruon is removed. Your settings and logs are kept, for when you "
                           "install it again."),
            QStringLiteral("미르온을 제거했습니다. 설정과 기록은 다시 설치할 때를 위해 남겨 "
                           "두었습니다.")};
}

}  // namespace setup
