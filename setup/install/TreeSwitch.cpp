#include "setup/install/TreeSwitch.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/files/UniqueFd.h"

namespace setup {

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool exists(const QString& path) {
    struct stat info {};
    return ::lstat(native(path).constData(), &info) == 0;
}

bool isRealFolder(const QString& path) {
    struct stat info {};
    return ::lstat(native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool renamePath(const QString& from, const QString& to, unsigned flags = 0) {
    return ::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(),
                       flags) == 0;
}

}  // namespace

TreeSwitch::TreeSwitch(QString live, QString staging, QString previous, QStringList kept,
                       bool mayExchange)
    : m_live(std::move(live)),
      m_staging(std::move(staging)),
      m_previous(std::move(previous)),
      m_kept(std::move(kept)),
      m_mayExchange(mayExchange) {}

void TreeSwitch::carry(const QStringList& kept, const QString& from, const QString& to) {
    for (const QString& name : kept) {
        const QString source = from + u'/' + name;
        const QString target = to + u'/' + name;
        // Whatever the member keeps there moves as it is: a folder, or a link to one elsewhere.
        if (!exists(source) || renamePath(source, target, RENAME_NOREPLACE))
            continue;
        // A real folder was made there meanwhile: a real folder's entries join it.
        if (!isRealFolder(source) || !isRealFolder(target))
            continue;
        for (const QString& entry :
             QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            renamePath(source + u'/' + entry, target + u'/' + entry, RENAME_NOREPLACE);
    }
}

bool TreeSwitch::removeTree(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink()) {
        // Folders the member could not write into still have to go.
        QDir(path).removeRecursively();
    } else {
        QFile::remove(path);
    }
    return !exists(path);
}

bool TreeSwitch::syncParent() const {
    platform::UniqueFd parent(
        ::open(native(QFileInfo(m_live).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return parent.valid() && ::fsync(parent.get()) == 0;
}

bool TreeSwitch::recover() {
    if (!exists(m_live) && exists(m_previous) && !renamePath(m_previous, m_live))
        return false;
    if (exists(m_live)) {
        carry(m_kept, m_staging, m_live);
        carry(m_kept, m_previous, m_live);
    }
    errno = 0;
    const bool removed = removeTree(m_staging) && removeTree(m_previous);
    if (!removed && errno == 0)
        errno = EIO;  // Qt's removal does not say why
    return removed;
}

bool TreeSwitch::switchOver() {
    m_hadOld = exists(m_live);
    m_exchanged = false;
    if (!m_hadOld) {
        if (!renamePath(m_staging, m_live, RENAME_NOREPLACE) &&
            !(errno == EINVAL && renamePath(m_staging, m_live)))
            return false;
        return syncParent();
    }
    if (m_mayExchange && renamePath(m_staging, m_live, RENAME_EXCHANGE)) {
        m_exchanged = true;
        carry(m_kept, m_staging, m_live);
        return syncParent();
    }
    if (m_mayExchange && errno != EINVAL && errno != ENOSYS)
        return false;
    if (!renamePath(m_live, m_previous))
        return false;
    if (!renamePath(m_staging, m_live)) {
        const int error = errno;
        renamePath(m_previous, m_live);
        errno = error;
        return false;
    }
    carry(m_kept, m_previous, m_live);
    return syncParent();
}

bool TreeSwitch::switchBack() {
    if (!m_hadOld)
        return renamePath(m_live, m_staging) && syncParent();
    const bool back = m_exchanged ? renamePath(m_staging, m_live, RENAME_EXCHANGE)
                                  : renamePath(m_live, m_staging) && renamePath(m_previous, m_live);
    if (back)
        carry(m_kept, m_staging, m_live);
    return back && syncParent();
}

void TreeSwitch::discardOld() {
    if (m_hadOld)
        removeTree(oldTree());
}

}  // namespace setup
