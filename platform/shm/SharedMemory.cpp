/*
 * Opens, creates, reads, writes and removes named POSIX shared memory through its file descriptor,
 * without mapping it. Names first pass through sharedMemoryObjectName, and a newly opened
 * descriptor is checked for its owner before it is used. A failed open or create gives a block
 * without a valid descriptor, which the other operations then refuse.
 */
#include "platform/shm/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/WriteFully.h"

namespace platform {

namespace {

// fstat asks about the descriptor in hand, so the answer holds even if the name is given to
// another object meanwhile. A failed fstat counts as not ours.
bool ownedByUs(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid();
}

}  // namespace

QByteArray sharedMemoryObjectName(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    // The limit counts UTF-8 bytes, so 100 letters "é" already reach 200. A zero byte would end
    // the C string early and name another object.
    if (utf8.isEmpty() || utf8.size() > kMaxSharedMemoryName || utf8.contains('/') ||
        utf8.contains('\0'))
        return {};
    return '/' + utf8;
}

SharedMemory SharedMemory::open(const QString& name, bool writable) {
    const QByteArray object = sharedMemoryObjectName(name);
    if (object.isEmpty())
        return SharedMemory(UniqueFd());
    UniqueFd fd(::shm_open(object.constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0));
    if (fd.valid() && !ownedByUs(fd.get()))
        fd.reset();
    SharedMemory block(std::move(fd));
    block.m_writable = writable && block.isValid();
    return block;
}

SharedMemory SharedMemory::create(const QString& name, qsizetype size) {
    const QByteArray object = sharedMemoryObjectName(name);
    if (object.isEmpty() || size < 0)
        return SharedMemory(UniqueFd());
    UniqueFd fd(::shm_open(object.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (fd.valid() && !ownedByUs(fd.get()))
        fd.reset();
    SharedMemory block(std::move(fd));
    // A new object has size 0 and gets its size here, the added bytes reading as zero; a block
    // already larger is left as it is.
    if (block.isValid() && block.size() < size && ::ftruncate(block.m_fd.get(), off_t(size)) != 0)
        return SharedMemory(UniqueFd());
    block.m_writable = block.isValid();
    return block;
}

bool SharedMemory::remove(const QString& name) {
    const QByteArray object = sharedMemoryObjectName(name);
    return !object.isEmpty() && ::shm_unlink(object.constData()) == 0;
}

qsizetype SharedMemory::size() const {
    struct stat status {};
    if (!isValid() || ::fstat(m_fd.get(), &status) != 0)
        return -1;
    return qsizetype(status.st_size);
}

std::optional<QByteArray> SharedMemory::read(qsizetype length) const {
    if (!isValid() || length <= 0)
        return std::nullopt;
    // pread, not a mapping: a block cut short by its creator meanwhile gives a short read
    // instead of SIGBUS.
    QByteArray bytes(length, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < length) {
        const ssize_t n = ::pread(m_fd.get(), bytes.data() + done, size_t(length - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the end of the block: asking for 100 bytes of a 60-byte block gives nothing,
        // not the 60.
        if (n <= 0)
            return std::nullopt;
        done += n;
    }
    return bytes;
}

bool SharedMemory::write(qsizetype offset, const QByteArray& bytes) const {
    // Without the size check, pwrite could extend the block beyond its end.
    if (!m_writable || offset < 0 || size() < offset + bytes.size())
        return false;
    return writeFully(bytes, [&](const char* data, size_t size, qsizetype done) {
        return ::pwrite(m_fd.get(), data, size, off_t(offset + done));
    });
}

}  // namespace platform
