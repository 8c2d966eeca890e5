#include "platform/files/XdgDirs.h"

#include <sys/stat.h>

#include <cerrno>

#include <QDir>

namespace platform {

namespace {

QString homeFolder() {
    const QByteArray home = qgetenv("HOME");
    return home.isEmpty() ? QDir::homePath() : QString::fromLocal8Bit(home);
}

// The XDG base directories ignore relative paths in the variables.
QString fromEnvironment(const char* name, const char* fallbackBelowHome) {
    const QString value = QString::fromLocal8Bit(qgetenv(name));
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return homeFolder() + QLatin1Char('/') + QLatin1String(fallbackBelowHome);
}

}  // namespace

QString configHome() {
    return fromEnvironment("XDG_CONFIG_HOME", ".config");
}
QString dataHome() {
    return fromEnvironment("XDG_DATA_HOME", ".local/share");
}
QString cacheHome() {
    return fromEnvironment("XDG_CACHE_HOME", ".cache");
}
QString stateHome() {
    return fromEnvironment("XDG_STATE_HOME", ".local/state");
}

bool makeFolder(const QString& path, unsigned mode) {
    QDir dir(path);
    if (dir.exists())
        return true;
    const QString parent = QFileInfo(dir.absolutePath()).path();
    if (parent != dir.absolutePath() && !QDir().mkpath(parent))
        return false;
    const QByteArray native = QFile::encodeName(dir.absolutePath());
    if (::mkdir(native.constData(), mode) == 0)
        return true;
    const int error = errno;  // the caller may want to say why
    if (dir.exists())
        return true;
    errno = error;
    return false;
}

}  // namespace platform
