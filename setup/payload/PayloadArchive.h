#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace setup {

// One part of a payload: `name`, its path in the installation folder, taken from the file or
// folder at `source` (a folder brings everything below it).
struct PayloadSource {
    QString name;
    QString source;
};

// A zstd-compressed pax archive of the sources, entries in name order. Files keep whether they
// are executable (0755, else 0644), folders are 0755. Null, with `error` saying why, when a
// source cannot be read or holds anything but files and folders.
std::optional<QByteArray> makePayloadArchive(const QList<PayloadSource>& sources, QString* error);

// Writes `stub` followed by `archive` and the trailer that locates it to `output` (replaced
// atomically), ready to be signed.
bool assembleSetupProgram(const QString& stub, const QByteArray& archive, const QString& output,
                          QString* error);

}  // namespace setup
