#include "platform/files/FileVersion.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QtEndian>
#include <optional>

#include "platform/files/UniqueFd.h"

namespace platform {

namespace {

constexpr quint16 kExtendedSectionIndex = 0xFFFF;  // SHN_XINDEX
constexpr quint32 kNoBits = 8;                     // SHT_NOBITS
constexpr qsizetype kRecordSize = 13 * 4;
constexpr quint64 kMaxSectionCount = 1u << 20;  // far more than any linker writes
constexpr quint64 kMaxNameTable = 16u << 20;

// Reads a regular file by offset, refusing anything that does not lie inside it.
class ElfFile {
public:
    bool open(const QString& path) {
        m_fd.reset(::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK));  // a FIFO must not block us
        struct stat info {};
        if (!m_fd.valid() || ::fstat(m_fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        m_size = quint64(info.st_size);
        return true;
    }

    std::optional<QByteArray> read(quint64 offset, quint64 size) const {
        if (offset > m_size || size > m_size - offset || size > quint64(kMaxNameTable))
            return std::nullopt;
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        quint64 done = 0;
        while (done < size) {
            const ssize_t n =
                ::pread(m_fd.get(), bytes.data() + done, size - done, off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return std::nullopt;
            done += quint64(n);
        }
        return bytes;
    }

private:
    UniqueFd m_fd;
    quint64 m_size = 0;
};

// Numbers of one ELF class and byte order, from a buffer whose size the caller has checked.
struct Layout {
    bool is64 = false;
    bool bigEndian = false;

    quint16 u16(const char* p) const {
        return bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    }
    quint32 u32(const char* p) const {
        return bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
    quint64 u64(const char* p) const {
        return bigEndian ? qFromBigEndian<quint64>(p) : qFromLittleEndian<quint64>(p);
    }
    quint64 word(const char* p) const { return is64 ? u64(p) : u32(p); }

    quint64 headerSize() const { return is64 ? 64 : 52; }
    quint64 sectionHeaderSize() const { return is64 ? 64 : 40; }
};

struct Section {
    quint32 name = 0;
    quint32 type = 0;
    quint64 offset = 0;
    quint64 size = 0;
    quint32 link = 0;
};

Section parseSection(const Layout& l, const char* p) {
    Section s;
    s.name = l.u32(p);
    s.type = l.u32(p + 4);
    if (l.is64) {
        s.offset = l.u64(p + 24);
        s.size = l.u64(p + 32);
        s.link = l.u32(p + 40);
    } else {
        s.offset = l.u32(p + 16);
        s.size = l.u32(p + 20);
        s.link = l.u32(p + 24);
    }
    return s;
}

std::optional<FileVersionInfo> findRecord(const ElfFile& file) {
    const auto ident = file.read(0, 16);
    if (!ident || !ident->startsWith("\x7f"
                                     "ELF"))
        return std::nullopt;
    Layout l;
    const char elfClass = ident->at(4);
    const char data = ident->at(5);
    if ((elfClass != 1 && elfClass != 2) || (data != 1 && data != 2))
        return std::nullopt;
    l.is64 = elfClass == 2;
    l.bigEndian = data == 2;

    const auto header = file.read(0, l.headerSize());
    if (!header)
        return std::nullopt;
    const char* h = header->constData();
    const quint64 sectionTable = l.is64 ? l.u64(h + 40) : l.u32(h + 32);
    const quint16 entrySize = l.u16(h + (l.is64 ? 58 : 46));
    quint64 count = l.u16(h + (l.is64 ? 60 : 48));
    quint32 namesIndex = l.u16(h + (l.is64 ? 62 : 50));
    if (sectionTable == 0 || entrySize < l.sectionHeaderSize())
        return std::nullopt;

    const auto sectionAt = [&](quint64 index) -> std::optional<Section> {
        const auto bytes = file.read(sectionTable + index * entrySize, l.sectionHeaderSize());
        if (!bytes)
            return std::nullopt;
        return parseSection(l, bytes->constData());
    };
    // More than 0xFF00 sections: the real count and names index are in section 0.
    if (count == 0 || namesIndex == kExtendedSectionIndex) {
        const auto first = sectionAt(0);
        if (!first)
            return std::nullopt;
        if (count == 0)
            count = first->size;
        if (namesIndex == kExtendedSectionIndex)
            namesIndex = first->link;
    }
    if (count == 0 || count > kMaxSectionCount || namesIndex >= count)
        return std::nullopt;
    const auto table = file.read(sectionTable, count * entrySize);
    if (!table)
        return std::nullopt;

    const Section names = parseSection(l, table->constData() + quint64(namesIndex) * entrySize);
    const auto nameBytes =
        names.type == kNoBits ? std::nullopt : file.read(names.offset, names.size);
    if (!nameBytes)
        return std::nullopt;
    const QByteArray wanted(".fileversion", 13);  // with its terminating zero
    for (quint64 i = 0; i < count; ++i) {
        const Section s = parseSection(l, table->constData() + i * entrySize);
        if (s.name >= quint64(nameBytes->size()) || nameBytes->mid(s.name, wanted.size()) != wanted)
            continue;
        if (s.type == kNoBits || s.size < quint64(kRecordSize))
            return std::nullopt;
        const auto record = file.read(s.offset, kRecordSize);
        if (!record)
            return std::nullopt;
        quint32 words[13];
        for (int w = 0; w < 13; ++w)
            words[w] = l.u32(record->constData() + 4 * w);
        if (words[0] != kFileVersionSignature)
            return std::nullopt;
        return FileVersionInfo{words[0],  words[1],  words[2], words[3], words[4],
                               words[5],  words[6],  words[7], words[8], words[9],
                               words[10], words[11], words[12]};
    }
    return std::nullopt;
}

}  // namespace

bool readFileVersion(const QString& path, FileVersionInfo& out) {
    ElfFile file;
    if (!file.open(path))
        return false;
    const auto record = findRecord(file);
    if (!record)
        return false;
    out = *record;
    return true;
}

QString formatFileVersion(const FileVersionInfo& info) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(info.fileVersionMS >> 16)
        .arg(info.fileVersionMS & 0xFFFF)
        .arg(info.fileVersionLS >> 16)
        .arg(info.fileVersionLS & 0xFFFF);
}

}  // namespace platform
