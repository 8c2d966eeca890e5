/*
 * Passes messages from the programs that queue them to the server through a file of JSON lines.
 * append locks the file, has numberMessage settle the id and writes one line at the end; take
 * locks the same file, parses its lines and then empties it. The number file has no lock of its
 * own, so numberMessage may run only while append holds the outbox.
 */
#include "devserver/Outbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

#include "platform/files/FileLock.h"
#include "platform/files/UniqueFd.h"
#include "platform/files/WriteFully.h"

namespace devserver {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// Reads errno, so call it directly after the call that failed, before another one can change it.
std::string failure(const std::string& what, const std::string& path) {
    return "cannot " + what + ' ' + path + ": " + std::strerror(errno);
}

// Writes at a fixed place without moving the file position. `done` is the part already written, so
// a short write goes on where it stopped.
bool writeAt(int fd, const std::string& bytes, off_t offset) {
    return platform::writeFully(QByteArray::fromStdString(bytes),
                                [&](const char* data, size_t size, qsizetype done) {
                                    return ::pwrite(fd, data, size, offset + off_t(done));
                                });
}

// Reads from offset 0 whatever the file position is. A read error ends the loop like the end of
// the file, and the caller gets what came before it.
std::string readAllFrom(int fd) {
    std::string bytes;
    char buffer[16 * 1024];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return bytes;
        bytes.append(buffer, size_t(got));
        offset += got;
    }
}

}  // namespace

Outbox::Outbox(const std::string& dataFolder)
    : m_folder(dataFolder + "/relayed-messages"), m_path(m_folder + "/outbox.jsonl") {}

bool Outbox::append(RelayedMessage& message, std::string& error) const {
    // EEXIST is the usual case: the folder is there from an earlier message.
    if (::mkdir(m_folder.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        error = failure("make", m_folder);
        return false;
    }
    const platform::UniqueFd file(
        ::open(m_path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, kFileMode));
    if (!file.valid() || !platform::lockFile(file.get(), LOCK_EX)) {
        error = failure("open", m_path);
        return false;
    }
    // The number is stored before the line is written, so a failed write skips an id and does not
    // give it out twice.
    if (!numberMessage(message, error))
        return false;
    const std::string line = outboxJson(message) + '\n';
    // The size is taken under the lock, so no other writer that locks can move the end before the
    // line is written.
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !writeAt(file.get(), line, status.st_size)) {
        error = failure("write", m_path);
        return false;
    }
    return true;
}

// Called with the outbox locked, which guards the number file too. An id given by hand moves
// the count on, so later numbers do not repeat it.
bool Outbox::numberMessage(RelayedMessage& message, std::string& error) const {
    const std::string path = m_folder + "/last-id";
    const platform::UniqueFd file(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode));
    if (!file.valid()) {
        error = failure("open", path);
        return false;
    }
    const std::string text = readAllFrom(file.get());
    // Stays 0 when the file is new or holds no number, so the first id is 1.
    int32_t last = 0;
    std::from_chars(text.data(), text.data() + text.size(), last);
    if (message.id == 0) {
        if (last == INT32_MAX) {
            error = "the message ids are used up (" + path + ")";
            return false;
        }
        // With 41 stored, a message without an id gets 42. A negative number in the file counts as
        // 0. The test above keeps the addition from overflowing.
        message.id = std::max(last, 0) + 1;
    }
    // Only a higher id is stored: after 41, an id of 100 given by hand makes the next one 101,
    // while 7 or -3 leaves the count alone.
    if (message.id > last && (::ftruncate(file.get(), 0) != 0 ||
                              !writeAt(file.get(), std::to_string(message.id) + '\n', 0))) {
        error = failure("write", path);
        return false;
    }
    return true;
}

std::vector<RelayedMessage> Outbox::take(std::vector<std::string>& problems) const {
    std::vector<RelayedMessage> messages;
    // Opened without O_CREAT: a missing outbox means nothing was queued, and that is not reported
    // as a problem.
    const platform::UniqueFd file(::open(m_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!file.valid() || !platform::lockFile(file.get(), LOCK_EX))
        return messages;
    const std::string bytes = readAllFrom(file.get());
    if (bytes.empty())
        return messages;
    size_t start = 0;
    for (size_t line = 1; start < bytes.size(); ++line) {
        // A last line without a newline makes find return npos; min turns that into the end of the
        // text, and `start` then passes it and ends the loop.
        const size_t end = std::min(bytes.find('\n', start), bytes.size());
        const std::string_view text = std::string_view(bytes).substr(start, end - start);
        start = end + 1;
        if (text.empty())
            continue;
        std::string error;
        auto message = parseMessage(text, error);
        // parseMessage accepts a line without an id and leaves `error` empty, hence the separate
        // "no id" text.
        if (message && message->id != 0)
            messages.push_back(std::move(*message));
        else
            problems.push_back(m_path + ": line " + std::to_string(line) + ": " +
                               (error.empty() ? "no id" : error));
    }
    // Still under the lock taken before reading, so a message cannot be appended in between and be
    // cut away unread. Reported lines are removed too.
    if (::ftruncate(file.get(), 0) != 0)
        problems.push_back(failure("empty", m_path));
    return messages;
}

bool Outbox::mayHoldMessages() const {
    struct stat status {};
    return ::stat(m_path.c_str(), &status) == 0 && status.st_size > 0;
}

}  // namespace devserver
