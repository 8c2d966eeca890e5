#include "viewer/instances/InstanceRegistry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "platform/files/FileLock.h"
#include "platform/files/RuntimeDir.h"
#include "platform/files/UniqueFd.h"
#include "platform/files/WriteFully.h"
#include "platform/ipc/IpcClient.h"

namespace {

QString programFileName(const QString& program) {
    QString safe;
    for (const QChar c : program)
        safe += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' || c == u'_' ? c : u'_';
    return QStringLiteral("instances-") + safe + QStringLiteral(".list");
}

QByteArray readAll(int fd) {
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

// Lines that are not exactly "<pid> <8 hex digits>" (a write cut short) are skipped.
std::vector<InstanceEntry> parse(const QByteArray& bytes) {
    static const QRegularExpression line(QStringLiteral("^([1-9][0-9]{0,9}) ([0-9a-f]{8})$"));
    std::vector<InstanceEntry> entries;
    for (const QByteArray& text : bytes.split('\n')) {
        const auto match = line.match(QString::fromLatin1(text));
        if (!match.hasMatch())
            continue;
        const InstanceEntry entry{pid_t(match.captured(1).toLongLong()),
                                  platform::WindowHandle(match.captured(2).toUInt(nullptr, 16))};
        if (entry.pid > 0 && std::find(entries.begin(), entries.end(), entry) == entries.end())
            entries.push_back(entry);
    }
    return entries;
}

QByteArray format(const std::vector<InstanceEntry>& entries) {
    QByteArray bytes;
    for (const InstanceEntry& entry : entries)
        bytes += QByteArray::number(entry.pid) + ' ' +
                 QByteArray::number(entry.window, 16).rightJustified(8, '0') + '\n';
    return bytes;
}

}  // namespace

InstanceRegistry::InstanceRegistry(const QString& program, Liveness isAlive)
    : m_isAlive(std::move(isAlive)) {
    const QString folder = platform::runtimeFolder();
    if (!folder.isEmpty())
        m_path = folder + QLatin1Char('/') + programFileName(program);
    if (!m_isAlive)
        m_isAlive = [](const InstanceEntry& entry) {
            return platform::isEndpointAlive(entry.window);
        };
}

// Runs `change` on the live entries under the lock and writes the result back when it differs
// from what the file held.
template <typename Change>
bool InstanceRegistry::update(Change&& change) {
    if (m_path.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(m_path);
    const platform::UniqueFd fd(
        ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid() || !platform::lockFile(fd.get(), LOCK_EX))
        return false;

    const QByteArray before = readAll(fd.get());
    std::vector<InstanceEntry> entries = parse(before);
    std::erase_if(entries, [&](const InstanceEntry& entry) { return !m_isAlive(entry); });
    change(entries);
    const QByteArray after = format(entries);
    if (after == before)
        return true;
    // The new list first, then the cut: a process killed in between leaves old lines behind
    // the new ones, which the next reader checks again, rather than an empty list.
    const bool written =
        platform::writeFully(after, [&](const char* data, size_t size, qsizetype done) {
            return ::pwrite(fd.get(), data, size, off_t(done));
        });
    return written && ::ftruncate(fd.get(), off_t(after.size())) == 0;
}

bool InstanceRegistry::add(const InstanceEntry& self, std::vector<InstanceEntry>& earlier) {
    return update([&](std::vector<InstanceEntry>& entries) {
        std::erase(entries, self);
        earlier = entries;
        entries.push_back(self);
    });
}

void InstanceRegistry::remove(const InstanceEntry& self) {
    update([&](std::vector<InstanceEntry>& entries) { std::erase(entries, self); });
}

std::vector<InstanceEntry> InstanceRegistry::entries() {
    std::vector<InstanceEntry> live;
    update([&](std::vector<InstanceEntry>& entries) { live = entries; });
    return live;
}
