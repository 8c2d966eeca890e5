#include "viewer/ViewerLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <mutex>

#include "platform/files/FileLock.h"
#include "platform/files/UniqueFd.h"
#include "platform/files/WriteFully.h"
#include "platform/files/XdgDirs.h"

namespace {

QString logFolder() {
    // With no data folder at all the path starts at the root, as it did at the drive's root.
    return platform::dataHome() + QStringLiteral("/Orvelle/Miruon/Log");
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the log and locks it. A writer that replaced or removed the file between our open and
// our lock leaves us holding a file nobody reads, so the open is repeated until the locked file
// is the one at the path.
platform::UniqueFd openLocked(const QByteArray& path) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        platform::UniqueFd fd(
            ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644));
        if (!fd.valid() || !platform::lockFile(fd.get(), LOCK_EX))
            return {};
        struct stat opened {
        }, atPath{};
        if (::fstat(fd.get(), &opened) == 0 && ::stat(path.constData(), &atPath) == 0 &&
            sameFile(opened, atPath))
            return fd;
    }
    return {};
}

}  // namespace

QString ViewerLogPath() {
    return logFolder() + QStringLiteral("/mrcad.log");
}

void WriteViewerLog(const QString& text) {
    static std::mutex processLock;
    const std::lock_guard lock(processLock);

    if (!platform::makeFolder(logFolder()))
        return;
    const platform::UniqueFd fd = openLocked(QFile::encodeName(ViewerLogPath()));
    if (!fd.valid())
        return;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return;
    if (status.st_size >= kViewerLogLimit && ::ftruncate(fd.get(), 0) != 0)
        return;

    const QByteArray line =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text +
         QStringLiteral("\r\n"))
            .toUtf8();
    platform::writeFully(line, [&](const char* data, size_t size, qsizetype) {
        return ::write(fd.get(), data, size);
    });
}
