/*
 * Keeps the registry hive as one text file that is parsed anew on each read and rewritten whole on
 * each change. A read takes no lock: the rename that ends a change lets it find either the old
 * file or the new one complete. A change holds the lock while it reads, edits, writes the text,
 * parses that text back as a check and replaces the file. The autostart entries follow last, once
 * the new hive is in place.
 */
#include "platform/registry/HiveFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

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

ReadResult readBytes(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The two failures must stay apart: a missing file counts as an empty hive, and taking an
        // unreadable one for missing would let the next change replace it.
        return file.exists() ? ReadResult::Unreadable : ReadResult::Missing;
    }
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? ReadResult::Ok : ReadResult::Unreadable;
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
    switch (readBytes(hiveFilePath(), bytes)) {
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

    // The lock lives beside the hive: the hive itself is replaced by rename.
    UniqueFd lock(::open(native(path + QStringLiteral(".lock")).constData(),
                         O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock.valid())
        return ERROR_CANTWRITE;
    if (!lockFile(lock.get(), LOCK_EX))
        return ERROR_CANTWRITE;

    QByteArray before;
    RegistryHive hive;
    switch (readBytes(path, before)) {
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
    // Taken before the change runs, since the change edits this same hive in place.
    const std::vector<RegValue> runBefore = runValues(hive);

    if (const LSTATUS status = change(hive); status != ERROR_SUCCESS)
        return status;
    const QByteArray after = writeRegFile(hive.sections(), RegFileFlavour::Utf8);
    // A name or a depth that the text cannot hold would make a file that no longer reads, or
    // reads as something else: such a change is refused and the hive stays as it was.
    RegistryHive written;
    if (parseHive(after, written, nullptr) != ERROR_SUCCESS || !(written == hive))
        return ERROR_INVALID_PARAMETER;
    // With no file yet, `before` is empty while `after` holds at least the header, so the first
    // successful change creates the file even if it left the hive empty.
    if (after == before)
        return ERROR_SUCCESS;

    // A fixed name is safe under the lock; a writer killed half-way leaves only this file.
    const QString temporary = path + QStringLiteral(".tmp");
    {
        UniqueFd out(
            ::open(native(temporary).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        // The data must reach the disk before the rename, or a crash could leave the hive's name
        // on an incomplete file.
        if (!out.valid() || !writeAll(out.get(), after) || ::fsync(out.get()) != 0) {
            ::unlink(native(temporary).constData());
            return ERROR_CANTWRITE;
        }
    }
    if (::rename(native(temporary).constData(), native(path).constData()) != 0) {
        ::unlink(native(temporary).constData());
        return ERROR_CANTWRITE;
    }
    // Comes after the rename so that a change that failed to be stored starts no programs, and
    // before the lock's scope ends so that two writers do not mix their updates.
    syncAutostartEntries(runBefore, runValues(hive));
    return ERROR_SUCCESS;
}

LSTATUS flushHiveFile() {
    const QString path = hiveFilePath();
    if (!QFileInfo::exists(path))
        return ERROR_SUCCESS;
    // The folder is flushed as well, because the rename that put the file in place is a change to
    // the folder.
    const bool synced =
        fsyncPath(path, O_RDONLY) && fsyncPath(QFileInfo(path).path(), O_RDONLY | O_DIRECTORY);
    return synced ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

}  // namespace platform
