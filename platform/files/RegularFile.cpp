/*
 * Reads a whole file into memory under a size cap, taking the size from fstat as a first guess and
 * going by what the reads deliver.
 */
#include "platform/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/files/ReadFully.h"
#include "platform/files/UniqueFd.h"

namespace platform {

std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit) {
    const UniqueFd file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > limit)
        return std::nullopt;
    // One byte more than allowed tells a file that grew meanwhile.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qsizetype n = readFully(file.get(), bytes.data() + done, bytes.size() - done, done);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        done += n;
        if (done > limit)
            return std::nullopt;
        // A full buffer may mean more to come. With a limit of 1000 and a reported size of 100 it
        // grows 101, 202, 404, 808, 1001; filling 1001 exceeds the limit.
        if (done == bytes.size())
            bytes.resize(qMin<qint64>(bytes.size() * 2, limit + 1));
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace platform
