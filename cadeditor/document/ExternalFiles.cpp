/*
 * Reads the files a drawing names, if need be only those inside one folder. A read first asks
 * mayRead, which compares canonical paths and notes a path that lies outside, and then hands the
 * path to readRegularFile, which checks and reads through one descriptor. The notes and the set of
 * paths already noted are guarded by m_mutex and emptied together. The folder is not under that
 * mutex, so confineTo belongs before any concurrent reading.
 */
#include "cadeditor/document/ExternalFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace cad {

std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= limit) {
        // One byte more than the size tells a file that grew meanwhile.
        QByteArray read(qsizetype(info.st_size) + 1, Qt::Uninitialized);
        qsizetype done = 0;
        while (done < read.size()) {
            const ssize_t n = ::read(fd, read.data() + done, size_t(read.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        // A file of 10 bytes gets a buffer of 11: up to 10 bytes read are kept, while an eleventh
        // means that the file grew, and the result stays empty.
        if (done <= info.st_size) {
            read.resize(done);
            bytes = std::move(read);
        }
    }
    ::close(fd);
    return bytes;
}

// A mutex cannot be copied, so copying is written out; the copy takes the folder but starts
// without notes.
ExternalFiles::ExternalFiles(const ExternalFiles& other) : m_folder(other.m_folder) {}

ExternalFiles& ExternalFiles::operator=(const ExternalFiles& other) {
    if (this != &other) {
        m_folder = other.m_folder;
        const std::lock_guard lock(m_mutex);
        m_notes.clear();
        m_noted.clear();
    }
    return *this;
}

void ExternalFiles::confineTo(const QString& folder) {
    if (folder.isEmpty()) {
        m_folder.clear();
        return;
    }
    // A folder that cannot be resolved confines to itself as written: nothing resolves into it.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    m_folder = QDir::cleanPath(canonical.isEmpty() ? QDir(folder).absolutePath() : canonical);
}

bool ExternalFiles::mayRead(const QString& path) const {
    if (!confined())
        return true;
    // A file that is not there is simply missing, here as anywhere.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    // The closing slash keeps siblings out: with the folder /a/b, the file /a/bc/d must not match.
    const QString prefix = m_folder.endsWith(u'/') ? m_folder : m_folder + u'/';
    if (canonical.startsWith(prefix))
        return true;
    const std::lock_guard lock(m_mutex);
    if (!m_noted.contains(path)) {
        m_noted.insert(path);
        m_notes << QStringLiteral("'%1'은(는) 도면의 폴더 밖에 있어 읽지 않았습니다").arg(path);
    }
    return false;
}

std::optional<QByteArray> ExternalFiles::read(const QString& path, qint64 limit) const {
    if (!mayRead(path))
        return std::nullopt;
    return readRegularFile(path, limit);
}

QStringList ExternalFiles::takeNotes() const {
    const std::lock_guard lock(m_mutex);
    m_noted.clear();
    return std::exchange(m_notes, {});
}

}  // namespace cad
