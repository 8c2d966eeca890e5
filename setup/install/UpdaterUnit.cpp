#include "setup/install/UpdaterUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <cerrno>

#include "platform/files/XdgDirs.h"
#include "platform/scheduler/TaskScheduler.h"

namespace setup {

namespace {

constexpr int kReloadWaitMs = 10000;

// The program of an ExecStart line, quoted: its specifier sign doubled; "$" stays as it is, as
// systemd expands variables only in the arguments. Empty for a path systemd refuses as a
// program name (quotes, backslashes, control characters).
QString unitProgram(const QString& path) {
    static const QString refused = QStringLiteral("\"'\\");
    for (QChar c : path) {
        if (refused.contains(c) || c.category() == QChar::Other_Control)
            return {};
    }
    QString quoted = path;
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

}  // namespace

QString updaterUnitText(const QString& updaterPath) {
    const QString program = unitProgram(updaterPath);
    if (program.isEmpty())
        return {};
    return QStringLiteral(
               "# The task %1 of the Orvelle suite, written by MiruonSetup.\n"
               "# The agent Miruon starts it when the web server publishes another version.\n"
               "[Unit]\n"
               "Description=Orvelle updater (Patchwell)\n"
               "\n"
               "[Service]\n"
               "Type=exec\n"
               "ExecStart=%2\n"
               "# The setup program that the updater starts outlives it.\n"
               "KillMode=process\n")
        .arg(QString::fromLatin1(kUpdaterTask), program);
}

bool writeUpdaterUnit(const InstallLayout& layout) {
    const QByteArray text =
        updaterUnitText(layout.program(QString::fromLatin1(kUpdaterProgram))).toUtf8();
    if (text.isEmpty()) {
        removeUpdaterUnit(layout);
        return true;
    }
    const QString folder = QFileInfo(layout.unitFile).path();
    if (!platform::makeFolder(folder, 0755))
        return false;
    QSaveFile file(layout.unitFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        errno = errno ? errno : EIO;
        return false;
    }
    return true;
}

void removeUpdaterUnit(const InstallLayout& layout) {
    QFile::remove(layout.unitFile);
    // "systemd/user", when nothing else is in them.
    const QString units = QFileInfo(layout.unitFile).path();
    if (QDir().rmdir(units))
        QDir().rmdir(QFileInfo(units).path());
}

void reloadUserManager() {
    if (!platform::TaskScheduler().isRunning())
        return;
    QProcess systemctl;
    systemctl.setStandardInputFile(QProcess::nullDevice());
    systemctl.setStandardErrorFile(QProcess::nullDevice());
    systemctl.setStandardOutputFile(QProcess::nullDevice());
    systemctl.start(QStringLiteral("systemctl"),
                    {QStringLiteral("--user"), QStringLiteral("daemon-reload")});
    if (systemctl.waitForStarted() && !systemctl.waitForFinished(kReloadWaitMs))
        systemctl.kill();
    systemctl.waitForFinished(1000);
}

}  // namespace setup
