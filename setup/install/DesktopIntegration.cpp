#include "setup/install/DesktopIntegration.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <cerrno>

#include "platform/files/XdgDirs.h"
#include "platform/registry/AutostartEntry.h"

namespace setup {

namespace {

constexpr int kToolWaitMs = 10000;
const QString kDesktopCache = QStringLiteral("mimeinfo.cache");
const QString kIconCache = QStringLiteral("icon-theme.cache");

void runTool(const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (process.waitForStarted() && !process.waitForFinished(kToolWaitMs))
        process.kill();
    process.waitForFinished(1000);
}

// The icon theme folders ("icons/hicolor") that `files` put icons in.
QStringList themeFolders(const QStringList& files) {
    QSet<QString> themes;
    for (const QString& file : files) {
        const QStringList parts = file.split(u'/');
        if (parts.size() > 2 && parts[0] == QLatin1String("icons"))
            themes.insert(parts[0] + u'/' + parts[1]);
    }
    QStringList sorted(themes.begin(), themes.end());
    sorted.sort();
    return sorted;
}

bool hasFileBut(const QString& folder, const QString& except, const QStringList& nameFilters) {
    QDirIterator it(folder, nameFilters, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (QFileInfo(it.next()).fileName() != except)
            return true;
    }
    return false;
}

void refreshDatabases(const InstallLayout& layout, const QStringList& themes) {
    if (QFileInfo(layout.applications).isDir())
        runTool(QStringLiteral("update-desktop-database"),
                {QStringLiteral("-q"), layout.applications});
    for (const QString& theme : themes) {
        const QString folder = layout.dataHome + u'/' + theme;
        if (QFileInfo(folder).isDir())
            runTool(QStringLiteral("gtk-update-icon-cache"),
                    {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("-f"), folder});
    }
}

// Folders below the data folder that are left empty, up to it.
void removeEmptyParents(const QString& dataHome, QString folder) {
    while (folder.startsWith(dataHome + u'/') && QDir().rmdir(folder))
        folder = QFileInfo(folder).path();
}

bool writeAtomically(const QString& target, const QByteArray& bytes) {
    if (!platform::makeFolder(QFileInfo(target).path(), 0755))
        return false;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    return file.commit();
}

QStringList programsIn(const QString& tree) {
    QStringList programs;
    for (const QFileInfo& file : QDir(tree).entryInfoList(QDir::Files | QDir::Executable))
        programs << file.fileName();
    return programs;
}

}  // namespace

QStringList sharedFiles(const QString& tree) {
    const QString share = tree + QStringLiteral("/share");
    QStringList files;
    for (const QString& folder : {QStringLiteral("applications"), QStringLiteral("icons")}) {
        QDirIterator it(share + u'/' + folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = QDir(share).relativeFilePath(it.next());
            if (folder != QLatin1String("applications") || file.endsWith(QLatin1String(".desktop")))
                files << file;
        }
    }
    files.sort();
    return files;
}

QString installedDesktopEntry(const QString& text, const QString& appPath,
                              const QStringList& programs) {
    static const QRegularExpression execLine(
        QStringLiteral(R"(^(Exec|TryExec)([ \t]*=[ \t]*)([^ \t\r\n"]+)(.*)$)"),
        QRegularExpression::MultilineOption);
    QString out;
    qsizetype done = 0;
    for (auto it = execLine.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString program = match.captured(3);
        if (!programs.contains(program))
            continue;
        const QString path = appPath + u'/' + program;
        const bool isExec = match.captured(1) == QLatin1String("Exec");
        if (!isExec && !match.captured(4).isEmpty())
            continue;
        out += text.mid(done, match.capturedStart(3) - done);
        out += platform::desktopEntryString(isExec ? platform::desktopExecLine({path}) : path);
        done = match.capturedEnd(3);
    }
    return out + text.mid(done);
}

bool installSharedFiles(const InstallLayout& layout, const QStringList& previousFiles,
                        QString* path) {
    const QStringList files = sharedFiles(layout.appPath);
    const QStringList programs = programsIn(layout.appPath);
    for (const QString& file : files) {
        QFile source(layout.appPath + QStringLiteral("/share/") + file);
        if (!source.open(QIODevice::ReadOnly)) {
            *path = source.fileName();
            return false;
        }
        QByteArray bytes = source.readAll();
        if (file.startsWith(QLatin1String("applications/")))
            bytes =
                installedDesktopEntry(QString::fromUtf8(bytes), layout.appPath, programs).toUtf8();
        const QString target = layout.dataHome + u'/' + file;
        if (!writeAtomically(target, bytes)) {
            errno = errno ? errno : EIO;
            *path = target;
            return false;
        }
    }
    QStringList gone;
    for (const QString& file : previousFiles) {
        if (!files.contains(file))
            gone << file;
    }
    if (!gone.isEmpty())
        removeSharedFiles(layout, gone);
    refreshDatabases(layout, themeFolders(files));
    return true;
}

void removeSharedFiles(const InstallLayout& layout, const QStringList& files) {
    for (const QString& file : files) {
        const QString target = layout.dataHome + u'/' + file;
        QFile::remove(target);
        removeEmptyParents(layout.dataHome, QFileInfo(target).path());
    }
    // A cache with nothing left to index is ours to remove; one that indexes others' files is
    // refreshed instead.
    QStringList stillServed;
    if (QFileInfo(layout.applications).isDir() &&
        !hasFileBut(layout.applications, kDesktopCache, {QStringLiteral("*.desktop")})) {
        QFile::remove(layout.applications + u'/' + kDesktopCache);
        removeEmptyParents(layout.dataHome, layout.applications);
    }
    for (const QString& theme : themeFolders(files)) {
        const QString folder = layout.dataHome + u'/' + theme;
        if (!QFileInfo(folder).isDir())
            continue;
        if (hasFileBut(folder, kIconCache, {})) {
            stillServed << theme;
            continue;
        }
        QFile::remove(folder + u'/' + kIconCache);
        QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        QStringList empty;
        while (it.hasNext())
            empty.prepend(it.next());
        for (const QString& sub : empty)
            QDir().rmdir(sub);
        removeEmptyParents(layout.dataHome, folder);
    }
    refreshDatabases(layout, stillServed);
}

}  // namespace setup
