#include "platform/registry/HiveFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/files/FileLock.h"
#include "platform/files/UniqueFd.h"
#include "platform/files/WriteFully.h"
#include "platform/files/XdgDirs.h"
#include "platform/registry/AutostartEntry.h"

namespace platform {

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool writeAll(int fd, const QByteArray& bytes) {
    return writeFully(
        bytes, [fd](const char* data, size_t size, qsizetype) { return ::write(fd, data, size); });
}

// fsync works on the file behind the descriptor, so a freshly opened one also flushes what other
// descriptors wrote. With O_DIRECTORY it flushes a folder's entries.
bool fsyncPath(const QString& path, int flags) {
    UniqueFd fd(::open(native(path).constData(), flags | O_CLOEXEC));
    return fd.valid() && ::fsync(fd.get()) == 0;
}

enum class ReadResult { Ok, Missing, Unreadable };

// Whether the mode lets the file's owner do `bit`. It counts for the owner and for root alike,
// so a hive the member made read-only stays so whoever runs the program; for anyone else the
// kernel's own answer stands.
bool ownerMay(const struct stat& info, mode_t bit) {
    const uid_t user = ::geteuid();
    return (info.st_uid != user && user != 0) || (info.st_mode & bit) != 0;
}

// Read through one descriptor, opened without waiting, so a FIFO in the hive's place is no
// hive rather than a hang.
ReadResult readBytes(const QString& path, QByteArray& bytes) {
    UniqueFd file(::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid())
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || !ownerMay(info, S_IRUSR))
        return ReadResult::Unreadable;
    bytes.clear();
    char block[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(file.get(), block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ReadResult::Unreadable;
        if (n == 0)
            return ReadResult::Ok;
        bytes.append(block, n);
    }
}

// The file that holds the hive: its path, or where a link there leads.
QString hiveTarget(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;  // a link to nothing yet
}

bool isImmutable(const QString& path) {
    UniqueFd file(::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    int flags = 0;
    return file.valid() && ::ioctl(file.get(), FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// Why the hive at `target`, in `folder`, may not be replaced; empty when it may.
QString writeRefusal(const QString& target, const QString& folder) {
    struct stat info {};
    if (::lstat(native(target).constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return QStringLiteral("%1 is a folder, not a registry file").arg(target);
        if (!S_ISREG(info.st_mode))
            return QStringLiteral("%1 is not a regular file").arg(target);
        if (!ownerMay(info, S_IWUSR))
            return QStringLiteral("%1 is read-only").arg(target);
        if (isImmutable(target))
            return QStringLiteral("%1 is marked immutable or append-only").arg(target);
    }
    if (::stat(native(folder).constData(), &info) == 0 &&
        (!ownerMay(info, S_IWUSR) || isImmutable(folder)))
        return QStringLiteral("its folder %1 is read-only").arg(folder);
    return {};
}

LSTATUS parseHive(const QByteArray& bytes, RegistryHive& hive, RegFileError* error) {
    std::vector<RegFileSection> sections;
    RegFileError parseError;
    if (!parseRegFile(bytes, sections, parseError)) {
        if (error)
            *error = parseError;
        return ERROR_BADDB;
    }
    // Starts from an empty tree so that nothing the caller's hive held before mixes with the
    // file's keys. A parse error returns earlier and leaves the caller's hive untouched.
    hive = RegistryHive();
    hive.apply(sections);
    return ERROR_SUCCESS;
}

// Returns copies, because the caller goes on to edit the hive they come from. A hive without the
// key gives an empty list.
std::vector<RegValue> runValues(const RegistryHive& hive) {
    const RegistryHive::Key* run = hive.find(QString::fromLatin1(kRunKeyPath));
    return run ? std::vector<RegValue>(run->values().begin(), run->values().end())
               : std::vector<RegValue>{};
}

}  // namespace

QString hiveFilePath() {
    return configHome() + QStringLiteral("/orvelle/registry/HKEY_CURRENT_USER.reg");
}

LSTATUS readHiveFile(RegistryHive& hive, RegFileError* error) {
    QByteArray bytes;
    switch (readBytes(hiveTarget(hiveFilePath()), bytes)) {
        case ReadResult::Missing:
            hive = RegistryHive();
            return ERROR_SUCCESS;
        case ReadResult::Unreadable:
            return ERROR_CANTREAD;
        case ReadResult::Ok:
            break;
    }
    return parseHive(bytes, hive, error);
}

LSTATUS modifyHiveFile(const std::function<LSTATUS(RegistryHive&)>& change) {
    const QString path = hiveFilePath();
    const QString folder = QFileInfo(path).path();
    if (!makeFolder(QFileInfo(folder).path()) || !makeFolder(folder))
        return ERROR_CANTWRITE;
    // A hive linked elsewhere is replaced where it lies, and stays linked.
    const QString target = hiveTarget(path);
    const QString targetFolder = QFileInfo(target).path();
    if (!writeRefusal(target, targetFolder).isEmpty())
        return ERROR_ACCESS_DENIED;

    // The lock lives beside the hive: the hive itself is replaced by rename.
    UniqueFd lock(::open(native(path + QStringLiteral(".lock")).constData(),
                         O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock.valid())
        return ERROR_CANTWRITE;
    if (!lockFile(lock.get(), LOCK_EX))
        return ERROR_CANTWRITE;

    QByteArray before;
    RegistryHive hive;
    switch (readBytes(target, before)) {
        case ReadResult::Unreadable:
            return ERROR_CANTREAD;
        case ReadResult::Missing:
            break;
        case ReadResult::Ok:
            if (const LSTATUS status = parseHive(before, hive, nullptr); status != ERROR_SUCCESS) {
                return status;
            }
            break;
    }
    const std::vector<RegValue> runBefore = runValues(hive);

    if (const LSTATUS status = change(hive); status != ERROR_SUCCESS)
        return status;
    const QByteArray after = writeRegFile(hive.sections(), RegFileFlavour::Utf8);
    // A name or a depth that the text cannot hold would make a file that no longer reads, or
    // reads as something else: such a change is refused and the hive stays as it was.
    RegistryHive written;
    if (parseHive(after, written, nullptr) != ERROR_SUCCESS || !(written == hive))
        return ERROR_INVALID_PARAMETER;
    if (after == before)
        return ERROR_SUCCESS;

    // A fixed name is safe under the lock; a writer killed half-way leaves only this file.
    const QString temporary = target + QStringLiteral(".tmp");
    const auto failed = [&temporary](int error) {
        ::unlink(native(temporary).constData());
        return error == EACCES || error == EPERM || error == EROFS ? ERROR_ACCESS_DENIED
                                                                   : ERROR_CANTWRITE;
    };
    {
        UniqueFd out(::open(native(temporary).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.valid())
            return failed(errno);
        if (!writeAll(out.get(), after) || ::fsync(out.get()) != 0)
            return failed(errno ? errno : EIO);
    }
    if (::rename(native(temporary).constData(), native(target).constData()) != 0)
        return failed(errno);
    syncAutostartEntries(runBefore, runValues(hive));
    return ERROR_SUCCESS;
}

QString hiveProblem() {
    const QString path = hiveTarget(hiveFilePath());
    QByteArray bytes;
    switch (readBytes(path, bytes)) {
        case ReadResult::Missing:
            return {};
        case ReadResult::Unreadable: {
            const int error = errno;
            struct stat info {};
            if (::stat(native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode))
                return QStringLiteral("the registry file %1 is a folder").arg(path);
            if (::stat(native(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
                return QStringLiteral("the registry file %1 is not a regular file").arg(path);
            return QStringLiteral("the registry file %1 cannot be read (%2)")
                .arg(path, QString::fromLocal8Bit(std::strerror(error ? error : EACCES)));
        }
        case ReadResult::Ok:
            break;
    }
    RegistryHive hive;
    RegFileError parseError;
    if (parseHive(bytes, hive, &parseError) != ERROR_SUCCESS)
        return QStringLiteral("the registry file %1 cannot be read: line %2: %3")
            .arg(path)
            .arg(parseError.line)
            .arg(parseError.message);
    return {};
}

QString hiveWriteProblem() {
    const QString target = hiveTarget(hiveFilePath());
    return writeRefusal(target, QFileInfo(target).path());
}

LSTATUS flushHiveFile() {
    const QString path = hiveTarget(hiveFilePath());
    if (!QFileInfo::exists(path))
        return ERROR_SUCCESS;
    const bool synced =
        fsyncPath(path, O_RDONLY) && fsyncPath(QFileInfo(path).path(), O_RDONLY | O_DIRECTORY);
    return synced ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

}  // namespace platform
