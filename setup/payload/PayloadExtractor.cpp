/*
 * Unpacks the payload of a setup image into a folder, or lists its top-level programs.
 * ArchiveSource feeds libarchive from the image's descriptor and hashes each block it hands over;
 * the reader yields entries, and Unpacker checks each name, makes its parent folders and writes
 * it. The digest is compared only after the entries have been handled, so files are on the disk
 * before the payload is known to match: nothing in the folder may be used unless the outcome is
 * Done. Listing shares the source and the reader but compares no digest.
 */
#include "setup/payload/PayloadExtractor.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <cerrno>
#include <memory>

#include "platform/files/ReadFully.h"
#include "platform/files/UniqueFd.h"
#include "platform/files/WriteFully.h"
#include "setup/payload/EntryPath.h"

namespace setup {

namespace {

using Kind = ExtractOutcome::Kind;

// Also the step of the progress reports: an archive of 600 KiB is read as 256, 256 and 88 KiB.
constexpr qsizetype kReadBlock = 256 * 1024;

// Hands the archive's bytes to libarchive from the sealed copy, hashing them on the way.
class ArchiveSource {
public:
    // Positions count from the start of the setup program, not of the archive: with offset 1000
    // and size 500 it reads bytes 1000 to 1499. The descriptor is borrowed from the image, which
    // must outlive this.
    ArchiveSource(const SetupImage& image, const std::function<void(double)>& progress)
        : m_fd(image.fd()),
          m_position(image.payload().offset),
          m_end(image.payload().offset + image.payload().size),
          m_size(image.payload().size),
          m_progress(progress),
          m_buffer(kReadBlock, Qt::Uninitialized),
          m_hash(QCryptographicHash::Sha256) {}

    // libarchive takes a plain function and a pointer; the pointer is the source given to
    // archive_read_open().
    static la_ssize_t read(archive*, void* self, const void** data) {
        return static_cast<ArchiveSource*>(self)->next(data);
    }

    // The bytes libarchive left unread count too.
    QByteArray finishDigest() {
        // Runs the rest of the archive through next(), which hashes it. Without this the digest
        // would lack what follows the point where unpacking stopped, be it a refused entry or the
        // archive's end mark.
        const void* data = nullptr;
        while (next(&data) > 0) {
        }
        return m_hash.result();
    }

    bool readFailed() const { return m_readFailed; }

private:
    // Returns the bytes read, 0 at the end or -1 on failure, as libarchive expects. The buffer is
    // reused, so a block is valid only until the next call.
    la_ssize_t next(const void** data) {
        const qsizetype wanted = qsizetype(qMin<quint64>(m_end - m_position, quint64(kReadBlock)));
        if (wanted == 0)
            return 0;
        const qsizetype n = platform::readFully(m_fd, m_buffer.data(), wanted, off_t(m_position));
        // The range lies within the file, so a short read is a failure. The flag lets
        // extractPayload() name it as one, where libarchive would only report a bad archive.
        if (n != wanted) {
            m_readFailed = true;
            return -1;
        }
        m_hash.addData(QByteArrayView(m_buffer.constData(), n));
        m_position += quint64(n);
        // With 600 bytes in all and 200 left this reports 400/600. The size cannot be 0 here, as
        // `wanted` would have been 0 too.
        if (m_progress)
            m_progress(double(m_size - (m_end - m_position)) / double(m_size));
        *data = m_buffer.constData();
        return n;
    }

    int m_fd;
    quint64 m_position;
    quint64 m_end;
    quint64 m_size;
    // A reference: the function must outlive the source, which is why payloadPrograms() names its
    // empty one instead of passing a temporary.
    const std::function<void(double)>& m_progress;
    QByteArray m_buffer;
    QCryptographicHash m_hash;
    bool m_readFailed = false;
};

struct ArchiveDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};

ExtractOutcome broken(const QString& detail) {
    return {Kind::Broken, detail, 0, {}};
}

ExtractOutcome unsafe(const QString& detail) {
    return {Kind::UnsafeEntry, detail, 0, {}};
}

// Takes errno as it is now, so call it straight after the failed call, before anything else can
// change it.
ExtractOutcome writeFailed(const QString& path) {
    return {Kind::WriteFailed, {}, errno, path};
}

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

// Writes the entries of one archive into one folder. Use a single object for the whole archive:
// the refusal of repeated names and the final flush depend on what it has gathered.
class Unpacker {
public:
    Unpacker(archive* in, QString folder) : m_in(in), m_folder(std::move(folder)) {}

    ExtractOutcome entry(archive_entry* entry) {
        const char* utf8 = archive_entry_pathname_utf8(entry);
        // The UTF-8 form is null when the stored name cannot be converted; the raw bytes are used
        // then.
        const QString name = QString::fromUtf8(utf8 ? utf8 : archive_entry_pathname(entry));
        const std::optional<QString> relative = safeEntryPath(name);
        if (!relative)
            return unsafe(QStringLiteral("the entry \"%1\" would be written outside the "
                                         "installation folder")
                              .arg(name));
        // Compared after tidying, so "./a/b" and "a/b/" count as the same entry.
        if (m_written.contains(*relative))
            return broken(QStringLiteral("the entry \"%1\" comes twice").arg(name));
        m_written.insert(*relative);
        if (archive_entry_hardlink(entry))
            return unsafe(QStringLiteral("the entry \"%1\" is a hard link").arg(name));

        const QString path = m_folder + u'/' + *relative;
        // This also keeps entries from being written through a link: after a link "a", an entry
        // "a/c" fails here, because "a" is no real folder.
        if (ExtractOutcome parents = makeParents(*relative); !parents.ok())
            return parents;
        switch (archive_entry_filetype(entry)) {
            case AE_IFDIR:
                // A folder already made as a parent is accepted, so "a/b" may come before "a".
                return makeFolder(path);
            case AE_IFREG:
                // One execute bit is enough: 0700 becomes 0755 and 0600 becomes 0644. Other bits
                // of the stored mode are dropped.
                return writeFile(path, (archive_entry_perm(entry) & 0111) ? 0755 : 0644,
                                 archive_entry_size(entry));
            case AE_IFLNK: {
                const char* target = archive_entry_symlink_utf8(entry);
                // A missing target becomes an empty text, which the check below refuses.
                const QString text = QString::fromUtf8(target ? target : "");
                if (!isSafeSymlinkTarget(text))
                    return unsafe(QStringLiteral("the link \"%1\" points outside the "
                                                 "installation folder (to \"%2\")")
                                      .arg(name, text));
                // symlink() does not replace an existing name. EEXIST arises, for instance, when
                // "a/b" has already made "a" a folder and a link "a" follows.
                if (::symlink(nativePath(text).constData(), nativePath(path).constData()) != 0)
                    return errno == EEXIST
                               ? broken(QStringLiteral("the entry \"%1\" comes twice").arg(name))
                               : writeFailed(path);
                return {};
            }
            default:
                return broken(QStringLiteral("the entry \"%1\" is neither a file, a folder nor "
                                             "a link")
                                  .arg(name));
        }
    }

    // Folders hold the names of what was written in them once they are flushed too.
    ExtractOutcome flushFolders() {
        // The target folder itself is not in the set, since makeFolder() gets only paths below it.
        // Call this after the last entry, or later names would miss the flush.
        m_folders.insert(m_folder);
        for (const QString& folder : std::as_const(m_folders)) {
            platform::UniqueFd fd(
                ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!fd.valid() || ::fsync(fd.get()) != 0)
                return writeFailed(folder);
        }
        return {};
    }

private:
    // Archives need not list the folders their files are in.
    ExtractOutcome makeParents(const QString& relative) {
        // For "a/b/c" this makes "a", then "a/b"; the last component is left to the caller.
        qsizetype slash = relative.indexOf(u'/');
        while (slash > 0) {
            if (ExtractOutcome made = makeFolder(m_folder + u'/' + relative.left(slash));
                !made.ok())
                return made;
            slash = relative.indexOf(u'/', slash + 1);
        }
        return {};
    }

    ExtractOutcome makeFolder(const QString& path) {
        if (m_folders.contains(path))
            return {};
        // An existing folder is fine, anything else of that name is not. lstat() looks at the name
        // itself, so a link to a folder does not pass as one.
        if (::mkdir(nativePath(path).constData(), 0755) != 0) {
            struct stat info {};
            // A link of the archive may stand in the way: nothing is written through one.
            if (errno != EEXIST || ::lstat(nativePath(path).constData(), &info) != 0 ||
                !S_ISDIR(info.st_mode))
                return errno == EEXIST ? broken(QStringLiteral("\"%1\" is both a folder and "
                                                               "something else")
                                                    .arg(path.mid(m_folder.size() + 1)))
                                       : writeFailed(path);
        }
        // mkdir() applies the umask, so with 077 the folder would end up 0700.
        if (::chmod(nativePath(path).constData(), 0755) != 0)
            return writeFailed(path);
        m_folders.insert(path);
        return {};
    }

    // Writes the data of the reader's current entry, so it must run before the next header is
    // read. The descriptor is released to close() at the end so that an error reported only on
    // closing still counts as a failed write.
    ExtractOutcome writeFile(const QString& path, mode_t mode, la_int64_t entrySize) {
        // O_EXCL refuses a name that exists in whatever form, a link included. It also catches
        // what m_written cannot, such as "Tool" and "tool" on a file system that ignores case.
        platform::UniqueFd fd(::open(nativePath(path).constData(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.valid())
            return errno == EEXIST ? broken(QStringLiteral("the entry \"%1\" comes twice")
                                                .arg(path.mid(m_folder.size() + 1)))
                                   : writeFailed(path);
        // The mode is the archive's, whatever the umask.
        if (::fchmod(fd.get(), mode) != 0)
            return writeFailed(path);
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        // Blocks of a sparse file come with gaps between their offsets; what is never written
        // reads as zeros.
        for (;;) {
            const int status = archive_read_data_block(m_in, &block, &size, &offset);
            if (status == ARCHIVE_EOF)
                break;
            if (status != ARCHIVE_OK)
                return broken(QString::fromUtf8(archive_error_string(m_in)));
            // Wraps libarchive's block without copying it; the block is valid only until the next
            // one is read.
            const QByteArray bytes =
                QByteArray::fromRawData(static_cast<const char*>(block), qsizetype(size));
            const bool written =
                platform::writeFully(bytes, [&](const char* data, size_t n, qsizetype done) {
                    // Writes by position: for a block at 8192 of which 1000 bytes are done, the
                    // next write goes to 9192.
                    return ::pwrite(fd.get(), data, n, off_t(offset + done));
                });
            if (!written)
                return writeFailed(path);
        }
        // A sparse tail leaves the size short of the entry's.
        if (::ftruncate(fd.get(), off_t(entrySize)) != 0 || ::fsync(fd.get()) != 0 ||
            ::close(fd.release()) != 0)
            return writeFailed(path);
        return {};
    }

    archive* m_in;
    QString m_folder;
    // Tidied names relative to the target folder, of entries in the archive only; parents made on
    // the way are not in it.
    QSet<QString> m_written;
    // Full paths of the folders made or accepted so far, listed or not. They are not made again,
    // and flushFolders() goes through them.
    QSet<QString> m_folders;
};

// Only tar is enabled, with these three compressions; makePayloadArchive() writes zstd. An archive
// in another format fails to open or at its first header.
std::unique_ptr<archive, ArchiveDeleter> newReader() {
    std::unique_ptr<archive, ArchiveDeleter> in(archive_read_new());
    archive_read_support_format_tar(in.get());
    archive_read_support_filter_zstd(in.get());
    archive_read_support_filter_xz(in.get());
    archive_read_support_filter_gzip(in.get());
    return in;
}

}  // namespace

QStringList payloadPrograms(const SetupImage& image) {
    const std::function<void(double)> noProgress;
    ArchiveSource source(image, noProgress);
    std::unique_ptr<archive, ArchiveDeleter> in = newReader();
    QStringList programs;
    if (archive_read_open(in.get(), &source, nullptr, &ArchiveSource::read, nullptr) != ARCHIVE_OK)
        return programs;
    archive_entry* entry = nullptr;
    while (archive_read_next_header(in.get(), &entry) == ARCHIVE_OK) {
        const std::optional<QString> path =
            safeEntryPath(QString::fromUtf8(archive_entry_pathname_utf8(entry)));
        // Takes "tool" but not "lib/tool", and only regular files with an execute bit.
        if (path && !path->contains(u'/') && archive_entry_filetype(entry) == AE_IFREG &&
            (archive_entry_perm(entry) & 0111))
            programs << *path;
    }
    return programs;
}

// A failed write is returned at once, without reading the rest. Otherwise the digest is checked,
// even after a refused entry, and a mismatch replaces what was found before.
ExtractOutcome extractPayload(const SetupImage& image, const QString& folder,
                              const std::function<void(double)>& progress) {
    // Declared before the reader, which keeps a pointer to it until it is freed.
    ArchiveSource source(image, progress);
    std::unique_ptr<archive, ArchiveDeleter> in = newReader();

    ExtractOutcome outcome;
    if (archive_read_open(in.get(), &source, nullptr, &ArchiveSource::read, nullptr) !=
        ARCHIVE_OK) {
        outcome = broken(QString::fromUtf8(archive_error_string(in.get())));
    } else {
        Unpacker unpacker(in.get(), folder);
        for (;;) {
            archive_entry* entry = nullptr;
            const int status = archive_read_next_header(in.get(), &entry);
            if (status == ARCHIVE_EOF) {
                outcome = unpacker.flushFolders();
                break;
            }
            // With ARCHIVE_WARN the entry can still be used, so it goes through the same checks as
            // the others.
            if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
                outcome = broken(QString::fromUtf8(archive_error_string(in.get())));
                break;
            }
            outcome = unpacker.entry(entry);
            if (!outcome.ok())
                break;
        }
    }
    // Bytes that changed on the way explain any other trouble best.
    if (outcome.kind != Kind::WriteFailed && !source.readFailed() &&
        source.finishDigest() != image.payload().sha256)
        return {Kind::ChecksumMismatch, {}, 0, {}};
    // A read that failed during unpacking has come back from libarchive as a bad archive; this
    // gives the real cause.
    if (source.readFailed())
        return broken(QStringLiteral("the setup program could not be read"));
    return outcome;
}

}  // namespace setup
