#include "setup/install/FailureText.h"

#include <cerrno>
#include <cstring>

namespace setup {

QString writeFailureText(int error, const QString& path) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral(
                       "There is not enough free disk space for %1. Free some space, then start "
                       "the setup program again.")
                .arg(path);
        case EROFS:
            return QStringLiteral("%1 is on a read-only disk, so nothing can be installed there.")
                .arg(path);
        case EACCES:
        case EPERM:
            return QStringLiteral("You are not allowed to write %1.").arg(path);
        default:
            return QStringLiteral("%1 could not be written (%2).")
                .arg(path, QString::fromLocal8Bit(std::strerror(error ? error : EIO)));
    }
}

}  // namespace setup
