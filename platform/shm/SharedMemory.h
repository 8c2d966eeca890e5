#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/files/UniqueFd.h"

namespace platform {

// Named shared memory: CreateFileMapping / OpenFileMapping / MapViewOfFile over POSIX shm_open.
//
// A block's name becomes the object "/<name>" in /dev/shm; names with "/" or longer than
// kMaxSharedMemoryName are refused. POSIX objects are visible to every user of the machine,
// where Windows keeps a block in the session's namespace, so opening accepts only a block that
// the current user owns: a block another user made under the same name is treated as missing.
inline constexpr int kMaxSharedMemoryName = 200;

class SharedMemory {
public:
    // OpenFileMapping: the existing block, read-only or for reading and writing. Invalid when it
    // does not exist, cannot be opened with that access, or belongs to another user.
    static SharedMemory open(const QString& name, bool writable = false);
    // CreateFileMapping: the block, created with `size` zero bytes and mode 0600 when missing
    // (an existing block of ours is opened and grown to `size` if smaller).
    static SharedMemory create(const QString& name, qsizetype size);
    // Removes the name; blocks already open stay usable until closed.
    static bool remove(const QString& name);

    bool isValid() const { return m_fd.valid(); }
    // The block's size now; -1 when invalid.
    qsizetype size() const;

    // What a view of the first `length` bytes shows (MapViewOfFile and a copy). Nothing when the
    // block is smaller or cannot be read.
    std::optional<QByteArray> read(qsizetype length) const;
    // Writes `bytes` at `offset`; false when the block was opened read-only or is too small.
    bool write(qsizetype offset, const QByteArray& bytes) const;

private:
    explicit SharedMemory(UniqueFd fd) : m_fd(std::move(fd)) {}

    UniqueFd m_fd;
    bool m_writable = false;
};

// The POSIX object name of a block; empty for a name that cannot be one.
QByteArray sharedMemoryObjectName(const QString& name);

}  // namespace platform
