#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

namespace cad {

// The bytes of the file at `path` when it is a regular file of at most `limit` bytes: opened
// without waiting, checked with fstat and read through that one descriptor, so a FIFO or a
// device costs nothing and gives none.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit);

// Which files beyond itself a drawing may read: the pictures and the drawings of external
// references it names. Only regular files are read (readRegularFile). Confined, only files
// inside one folder are read, links followed before the test, so that a server converting
// other people's drawings cannot be made to publish files of its own. What is refused for
// lying outside is remembered as a note for the member, once per file.
class ExternalFiles {
public:
    ExternalFiles() = default;
    ExternalFiles(const ExternalFiles& other);
    ExternalFiles& operator=(const ExternalFiles& other);

    // Any readable file (an empty folder), or only those inside `folder`.
    void confineTo(const QString& folder);
    bool confined() const { return !m_folder.isEmpty(); }
    const QString& folder() const { return m_folder; }

    // Whether `path` may be read: always when not confined; confined, when it resolves to a
    // file inside the folder. A path that resolves outside is noted.
    bool mayRead(const QString& path) const;
    // The bytes of `path` when it may be read and is a regular file of at most `limit` bytes.
    std::optional<QByteArray> read(const QString& path, qint64 limit) const;

    // The notes gathered since the last call, each file once; they are forgotten, so a file
    // refused again is noted again.
    QStringList takeNotes() const;

private:
    QString m_folder;  // canonical; empty: anywhere
    mutable std::mutex m_mutex;
    mutable QStringList m_notes;
    mutable QSet<QString> m_noted;
};

}  // namespace cad
