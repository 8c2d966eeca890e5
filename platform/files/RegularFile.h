#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// The bytes of the file at `path` when it is a regular file of at most `limit` bytes. It is
// opened without waiting (a FIFO's writer, a device's readiness), checked with fstat and read
// through that one descriptor, so a FIFO, a device such as /dev/urandom or a file that grows
// past the limit while it is read costs nothing and gives none.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit);

}  // namespace platform
