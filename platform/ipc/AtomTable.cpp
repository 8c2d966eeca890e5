/*
 * Turns names into message numbers shared by the user's processes, with one text file as the only
 * state; nothing is cached in memory. Both public functions open and lock the file, read it whole
 * and parse it into atoms. A registration then returns the number of a matching name, or appends a
 * line with the next number before the lock goes. Reading and appending under one lock is what
 * keeps two processes from giving out the same number.
 */
#include "platform/ipc/AtomTable.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <optional>
#include <vector>

#include "platform/files/FileLock.h"
#include "platform/files/RuntimeDir.h"
#include "platform/files/UniqueFd.h"
#include "platform/files/WriteFully.h"
#include "platform/text/PercentEncoding.h"

namespace platform {

namespace {

struct Atom {
    unsigned number;
    QString name;
};

// The table file, open and locked exclusively for as long as the object lives.
class LockedTable {
public:
    LockedTable() {
        const QString folder = runtimeFolder();
        if (folder.isEmpty())
            return;
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/atoms"));
        UniqueFd file(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!file.valid())
            return;
        if (!lockFile(file.get(), LOCK_EX))
            return;
        // Stored only after the lock is held, so valid() stands for both open and locked.
        m_file = std::move(file);
    }

    bool valid() const { return m_file.valid(); }

    // Reads from explicit offsets until pread returns 0. A read error gives nullopt rather than a
    // partial table, from which a registration could pick a number already in use.
    std::optional<QByteArray> readAll() const {
        QByteArray bytes;
        char buffer[4096];
        off_t offset = 0;
        for (;;) {
            const ssize_t n = ::pread(m_file.get(), buffer, sizeof buffer, offset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return std::nullopt;
            if (n == 0)
                return bytes;
            bytes.append(buffer, n);
            offset += n;
        }
    }

    // Writes at the size taken once before the first chunk, plus the bytes already done, so a
    // continued write lands right behind its first part. The lock keeps other registrations from
    // moving the end meanwhile.
    bool append(const QByteArray& bytes) const {
        struct stat info {};
        if (::fstat(m_file.get(), &info) != 0)
            return false;
        const int fd = m_file.get();
        return writeFully(bytes, [&](const char* data, size_t size, qsizetype done) {
            return ::pwrite(fd, data, size, info.st_size + done);
        });
    }

private:
    UniqueFd m_file;
};

// '%' itself is escaped so that decoding is unambiguous, and tab and line breaks so that a name
// cannot split its line: "a%", a tab and "b" become a%25%09b.
QByteArray encodeName(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    const std::string encoded =
        percentEncode(std::string_view(utf8.constData(), size_t(utf8.size())),
                      [](char c) { return c != '%' && c != '\t' && c != '\r' && c != '\n'; });
    return QByteArray(encoded.data(), qsizetype(encoded.size()));
}

std::optional<QString> decodeName(const QByteArray& encoded) {
    const auto utf8 = percentDecode(std::string_view(encoded.constData(), size_t(encoded.size())));
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(utf8->data(), qsizetype(utf8->size()));
}

std::optional<Atom> parseLine(const QByteArray& line) {
    const qsizetype tab = line.indexOf('\t');
    if (tab != 4)
        return std::nullopt;
    bool ok = false;
    const unsigned number = line.left(4).toUInt(&ok, 16);
    if (!ok || number < kFirstRegisteredMessage || number > kLastRegisteredMessage)
        return std::nullopt;
    const auto name = decodeName(line.mid(tab + 1));
    if (!name || name->isEmpty())
        return std::nullopt;
    return Atom{number, *name};
}

struct Table {
    std::vector<Atom> atoms;
    unsigned highest = kFirstRegisteredMessage - 1;  // also counts lines that do not parse
    bool endsWithNewline = true;
};

// highest starts at 0xBFFF, so an empty table leads to 0xC000. A last line cut down to "C005"
// yields no atom but raises highest to 0xC005, and the next name gets 0xC006.
Table parseTable(const QByteArray& bytes) {
    Table table;
    table.endsWithNewline = bytes.isEmpty() || bytes.endsWith('\n');
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        bool ok = false;
        const unsigned number = line.left(4).toUInt(&ok, 16);
        if (ok && number <= kLastRegisteredMessage && number > table.highest)
            table.highest = number;
        if (const auto atom = parseLine(line))
            table.atoms.push_back(*atom);
    }
    return table;
}

}  // namespace

unsigned registerWindowMessage(const QString& name) {
    if (name.isEmpty() || name.size() > kMaxAtomNameLength)
        return 0;
    LockedTable file;
    if (!file.valid())
        return 0;
    const auto bytes = file.readAll();
    if (!bytes)
        return 0;
    const Table table = parseTable(*bytes);
    for (const Atom& atom : table.atoms) {
        if (atom.name.compare(name, Qt::CaseInsensitive) == 0)
            return atom.number;
    }
    // Checked after the lookup, so a full table still answers for the names it holds.
    if (table.highest >= kLastRegisteredMessage)
        return 0;
    const unsigned number = table.highest + 1;
    // Without this newline the new entry would join a cut-off last line and be lost with it.
    QByteArray line = table.endsWithNewline ? QByteArray() : QByteArray("\n");
    line += QByteArray::number(number, 16).toUpper() + '\t' + encodeName(name) + '\n';
    return file.append(line) ? number : 0;
}

QString registeredMessageName(unsigned message) {
    LockedTable file;
    if (!file.valid())
        return {};
    const auto bytes = file.readAll();
    if (!bytes)
        return {};
    for (const Atom& atom : parseTable(*bytes).atoms) {
        if (atom.number == message)
            return atom.name;
    }
    return {};
}

}  // namespace platform
