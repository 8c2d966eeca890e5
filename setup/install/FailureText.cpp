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

QString writeFailureShown(int error, const QString& path) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral(
                       "%1에 쓸 디스크 공간이 부족합니다. 공간을 비운 뒤 설치 "
                       "프로그램을 다시 실행해 주십시오.")
                .arg(path);
        case EROFS:
            return QStringLiteral("%1은(는) 읽기 전용 디스크에 있어 설치할 수 없습니다.").arg(path);
        case EACCES:
        case EPERM:
            return QStringLiteral("%1에 쓸 권한이 없습니다.").arg(path);
        default:
            return QStringLiteral("%1에 쓰지 못했습니다 (%2).")
                .arg(path, QString::fromLocal8Bit(std::strerror(error ? error : EIO)));
    }
}

}  // namespace setup
