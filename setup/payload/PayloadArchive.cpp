/*
 * Builds the payload archive from files and folders, and joins it to a stub program.
 * makePayloadArchive() first gathers the entries of all sources into one sorted map, then writes
 * them through libarchive into a byte array in memory. assembleSetupProgram() takes those bytes,
 * hashes them and writes stub, archive and trailer in that order, which is the order the trailer's
 * offsets describe. Errors travel as false or null, with the reason in the caller's string.
 */
#include "setup/payload/PayloadArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <map>
#include <memory>

#include "setup/payload/PayloadTrailer.h"

namespace setup {

namespace {

struct ArchiveDeleter {
    // Freeing also closes an archive that is still open, which can call appendToBytes() once more.
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// The write callback of libarchive. It must return the number of bytes it took; fewer would mean a
// partial write.
la_ssize_t appendToBytes(archive*, void* bytes, const void* data, size_t size) {
    static_cast<QByteArray*>(bytes)->append(static_cast<const char*>(data), qsizetype(size));
    return la_ssize_t(size);
}

// Returns false so that a caller can report and leave in one statement; a null `error` drops the
// text.
bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Every entry of the payload by its name, each with the file it comes from; empty for folders.
bool collect(const PayloadSource& part, std::map<QString, QString>& entries, QString* error) {
    // A link is refused before exists(), which would follow it and judge its target.
    const QFileInfo root(part.source);
    if (root.isSymLink() || !root.exists())
        return fail(error, QStringLiteral("%1 is no file or folder").arg(part.source));
    if (root.isFile()) {
        // Assigning replaces an earlier entry of the same name, so with two sources for one name
        // the later one wins.
        entries[part.name] = root.absoluteFilePath();
        return true;
    }
    entries[part.name] = QString();
    // Hidden and System make the listing include dot files, sockets and broken links, so that the
    // check below refuses what cannot be packed instead of leaving it out unnoticed. Linked
    // folders are listed but not entered.
    QDirIterator it(part.source,
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = part.name + u'/' + QDir(part.source).relativeFilePath(info.filePath());
        if (info.isSymLink() || !(info.isFile() || info.isDir()))
            return fail(error,
                        QStringLiteral("%1 is neither a file nor a folder").arg(info.filePath()));
        entries[name] = info.isFile() ? info.absoluteFilePath() : QString();
    }
    return true;
}

bool addEntry(archive* out, const QString& name, const QString& file, QString* error) {
    std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
    QByteArray content;
    // collect() leaves the file empty for a folder, and gives an absolute path, never empty, for a
    // file.
    if (file.isEmpty()) {
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        archive_entry_set_perm(entry.get(), 0755);
    } else {
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly))
            return fail(error,
                        QStringLiteral("cannot read %1: %2").arg(file, source.errorString()));
        // Read whole before the header is written, because a tar header states the size ahead of
        // the data.
        content = source.readAll();
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), QFileInfo(file).isExecutable() ? 0755 : 0644);
        archive_entry_set_size(entry.get(), content.size());
        archive_entry_set_mtime(entry.get(), QFileInfo(file).lastModified().toSecsSinceEpoch(), 0);
    }
    if (archive_write_header(out, entry.get()) != ARCHIVE_OK ||
        (!content.isEmpty() &&
         archive_write_data(out, content.constData(), size_t(content.size())) != content.size()))
        return fail(error, QString::fromUtf8(archive_error_string(out)));
    return true;
}

}  // namespace

std::optional<QByteArray> makePayloadArchive(const QList<PayloadSource>& sources, QString* error) {
    std::map<QString, QString> entries;
    for (const PayloadSource& part : sources) {
        if (!collect(part, entries, error))
            return std::nullopt;
    }
    // Must be declared before `out`: on an early return, freeing the archive may still append to
    // it.
    QByteArray bytes;
    std::unique_ptr<archive, ArchiveDeleter> out(archive_write_new());
    // A last block of 1 byte turns padding off, so the archive ends with its own last byte.
    if (archive_write_set_format_pax_restricted(out.get()) != ARCHIVE_OK ||
        archive_write_add_filter_zstd(out.get()) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(out.get(), 1) != ARCHIVE_OK ||
        archive_write_open(out.get(), &bytes, nullptr, appendToBytes, nullptr) != ARCHIVE_OK) {
        fail(error, QString::fromUtf8(archive_error_string(out.get())));
        return std::nullopt;
    }
    // The map's order puts a folder before what it holds, as "bin" sorts before "bin/tool", and
    // does not depend on how the disk lists files.
    for (const auto& [name, file] : entries) {
        if (!addEntry(out.get(), name, file, error))
            return std::nullopt;
    }
    // Closing writes the end of the archive and flushes the compressor; before it, `bytes` is
    // incomplete.
    if (archive_write_close(out.get()) != ARCHIVE_OK) {
        fail(error, QString::fromUtf8(archive_error_string(out.get())));
        return std::nullopt;
    }
    return bytes;
}

bool assembleSetupProgram(const QString& stub, const QByteArray& archive, const QString& output,
                          QString* error) {
    QFile program(stub);
    if (!program.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(stub, program.errorString()));
    const QByteArray stubBytes = program.readAll();
    // With a stub of 1000 bytes and an archive of 500, the offset is 1000, the trailer starts at
    // 1500 and the file is 1564 bytes long.
    const PayloadLocation location{quint64(stubBytes.size()), quint64(archive.size()),
                                   QCryptographicHash::hash(archive, QCryptographicHash::Sha256)};

    // Writes go to a temporary file, and only commit() puts it in place; any return before that
    // leaves an existing output as it was.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(stubBytes) != stubBytes.size() ||
        file.write(archive) != archive.size() || file.write(makeTrailer(location)) != kTrailerSize)
        return fail(error, QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    // Set before commit(), so the program is already executable when it appears under its name.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::ExeOther);
    if (!file.commit())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    return true;
}

}  // namespace setup
