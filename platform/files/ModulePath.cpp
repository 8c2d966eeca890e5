#include "platform/files/ModulePath.h"

#include <limits.h>
#include <unistd.h>

#include <QFile>

namespace platform {

QString modulePath() {
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0 || size_t(n) >= sizeof buffer - 1)
        return {};
    QByteArray path(buffer, n);
    static const QByteArray deleted(" (deleted)");
    if (path.endsWith(deleted) && ::access(path.constData(), F_OK) != 0)
        path.chop(deleted.size());
    return QFile::decodeName(path);
}

}  // namespace platform
