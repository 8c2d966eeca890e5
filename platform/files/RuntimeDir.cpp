#include "platform/files/RuntimeDir.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include "platform/files/XdgDirs.h"

namespace platform {

bool prepareRuntimeFolder(const QString& path, uid_t uid) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & 07777) == 0700;
}

QString replacementRuntimeFolder() {
    return cacheHome() + QStringLiteral("/orvelle/runtime-") + QSysInfo::machineHostName();
}

QString runtimeFolder() {
    const uid_t uid = ::getuid();
    const QString xdg = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    const bool fromSession = !xdg.isEmpty() && QDir::isAbsolutePath(xdg);
    const QString folder = fromSession ? QDir::cleanPath(xdg) + QStringLiteral("/orvelle")
                                       : QStringLiteral("/tmp/orvelle-%1").arg(uid);
    if (prepareRuntimeFolder(folder, uid))
        return folder;
    if (fromSession && !QFileInfo(xdg).isDir())
        return {};
    // Another user made it first, or others may enter it: the member's own replacement, below
    // the member's home where nobody else can make it first.
    const QString own = replacementRuntimeFolder();
    return makeFolder(QFileInfo(own).path()) && prepareRuntimeFolder(own, uid) ? own : QString();
}

}  // namespace platform
