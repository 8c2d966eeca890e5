#include "platform/files/RuntimeDir.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace platform {

bool prepareRuntimeFolder(const QString& path, uid_t uid) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString runtimeFolder() {
    const uid_t uid = ::getuid();
    const QString xdg = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    const QString folder = !xdg.isEmpty() && QDir::isAbsolutePath(xdg)
                               ? QDir::cleanPath(xdg) + QStringLiteral("/orvelle")
                               : QStringLiteral("/tmp/orvelle-%1").arg(uid);
    return prepareRuntimeFolder(folder, uid) ? folder : QString();
}

}  // namespace platform
