/*
 * Finds the agent inside a setup program by working backwards from the end of the file. The
 * signature block gives the signed size, the trailer that ends there gives the archive's range,
 * and libarchive then reads that range through readRegion(). The matching entry is copied into a
 * memory file so that the version reader can open it by path. The helpers report a reason without
 * the path; setupAgentVersion() puts the path in front. The file's descriptor is shared by the
 * steps and stays open until the end.
 */
#include "devserver/SetupAgentVersion.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "devserver/RegularFile.h"
#include "platform/files/FileVersion.h"
#include "platform/files/ReadFully.h"
#include "platform/files/UniqueFd.h"
#include "platform/files/WriteFully.h"
#include "platform/trust/SignatureBlock.h"

namespace devserver {

namespace {

// The payload trailer, as setup/payload/PayloadTrailer.h lays it out.
constexpr qsizetype kTrailerSize = 64;
// Both markers are compared over 8 bytes, without the terminating null that the arrays also hold.
constexpr char kTrailerHead[] = "ORVLPAYL";
constexpr char kTrailerEnd[] = "ORVLPEND";
constexpr const char* kAgentEntry = "Miruon";
// An agent larger than this is no agent of ours; it also bounds the memory taken.
constexpr la_int64_t kMaxAgentSize = la_int64_t(1) << 30;

// The state libarchive hands back to readRegion() on each call. `offset` moves towards `end` and
// must not pass it, as the remaining size is an unsigned difference. `fd` is borrowed from the
// RegularFile, which has to stay open meanwhile.
struct ArchiveRegion {
    int fd = -1;
    quint64 offset = 0;
    quint64 end = 0;
    std::array<char, 64 * 1024> buffer;
};

// libarchive's read callback: a positive result is a block's size, 0 the end of the data and -1 a
// failure. A region of 100,000 bytes comes as 65,536, then 34,464, then 0. The block stays in the
// region's buffer, which the next call overwrites.
la_ssize_t readRegion(archive*, void* data, const void** block) {
    auto* region = static_cast<ArchiveRegion*>(data);
    const quint64 wanted = std::min<quint64>(region->end - region->offset, region->buffer.size());
    const qsizetype got = platform::readFully(region->fd, region->buffer.data(), qsizetype(wanted),
                                              off_t(region->offset));
    if (got < 0)
        return -1;
    region->offset += quint64(got);
    *block = region->buffer.data();
    return got;
}

struct ArchiveDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};

// The signed size that the signature block at the end of the file names.
std::optional<quint64> signedSize(const RegularFile& file, std::string& error) {
    // A file shorter than the tail is read whole, which keeps the offset below from going under
    // zero.
    const qsizetype tailSize = qsizetype(std::min<size_t>(file.size, platform::trust::kTailSize));
    QByteArray tail(tailSize, Qt::Uninitialized);
    if (platform::readFully(file.fd.get(), tail.data(), tailSize, off_t(file.size - tailSize)) !=
        tailSize) {
        error = "cannot be read";
        return std::nullopt;
    }
    platform::trust::TrustResult failure;
    const auto block = platform::trust::parseSignatureBlock(tail, file.size, failure);
    if (!block) {
        error = "is no signed setup program: " + failure.reason.toStdString();
        return std::nullopt;
    }
    return block->signedSize;
}

// The archive's place, [offset, end), from the trailer just before the signature block.
bool locateArchive(const RegularFile& file, quint64 signedEnd, ArchiveRegion& region,
                   std::string& error) {
    std::array<char, kTrailerSize> trailer;
    // The size test has to come first, because the subtraction in the read offset would wrap for a
    // smaller value. The markers are compared only after all 64 bytes have been read.
    if (signedEnd < quint64(kTrailerSize) ||
        platform::readFully(file.fd.get(), trailer.data(), kTrailerSize,
                            off_t(signedEnd - kTrailerSize)) != kTrailerSize ||
        std::memcmp(trailer.data(), kTrailerHead, 8) != 0 ||
        std::memcmp(trailer.data() + 56, kTrailerEnd, 8) != 0) {
        error = "carries no payload";
        return false;
    }
    // The trailer holds its head marker at byte 0, the archive's offset at 8, its size at 16 and
    // the end marker at 56; both numbers are little-endian whatever the host is.
    const quint64 offset = qFromLittleEndian<quint64>(trailer.data() + 8);
    const quint64 size = qFromLittleEndian<quint64>(trailer.data() + 16);
    const quint64 archiveEnd = signedEnd - quint64(kTrailerSize);
    // The archive must fill the space up to the trailer exactly: with signedEnd 1000 it ends at
    // 936, so offset 500 requires size 436. Testing the offset first keeps the subtraction from
    // wrapping.
    if (offset > archiveEnd || size != archiveEnd - offset || size == 0) {
        error = "has a payload trailer that does not match its size";
        return false;
    }
    region.fd = file.fd.get();
    region.offset = offset;
    region.end = archiveEnd;
    return true;
}

// The current entry's bytes, in a memory file whose descriptor the version reader can open.
platform::UniqueFd entryInMemory(archive* payload, la_int64_t size, std::string& error) {
    platform::UniqueFd memory(::memfd_create(kAgentEntry, MFD_CLOEXEC));
    // The size the entry declares is checked before any of it is copied. errno is used only when
    // memfd_create itself failed.
    if (!memory.valid() || size > kMaxAgentSize) {
        error = memory.valid() ? "carries an agent too large to be one" : std::strerror(errno);
        return {};
    }
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const la_ssize_t got = archive_read_data(payload, buffer.data(), buffer.size());
        // 0 is the end of this entry, not of the archive.
        if (got == 0)
            return memory;
        // A negative result skips the write, and the message below uses the same sign to tell a
        // damaged payload from a failed write. fromRawData copies nothing, so the buffer must stay
        // unchanged until writeFully returns.
        const bool written =
            got > 0 && platform::writeFully(QByteArray::fromRawData(buffer.data(), got),
                                            [&](const char* data, size_t length, qsizetype) {
                                                return ::write(memory.get(), data, length);
                                            });
        if (!written) {
            error = got < 0 ? std::string("has a damaged payload: ") + archive_error_string(payload)
                            : std::string("cannot hold the agent in memory");
            return {};
        }
    }
}

}  // namespace

std::optional<std::string> setupAgentVersion(const std::string& path, std::string& error) {
    const auto failed = [&](const std::string& why) {
        error = path + ' ' + why;
        return std::nullopt;
    };
    const RegularFile file = RegularFile::open(path, false);
    if (file.status != RegularFile::Status::Opened)
        return failed(file.status == RegularFile::Status::NotRegular
                          ? "is not a regular file"
                          : std::string("cannot be opened: ") + std::strerror(file.error));
    std::string why;
    // `why` is filled by whichever step fails. A missing signed size stops the condition before it
    // is dereferenced.
    const auto signedEnd = signedSize(file, why);
    // On the heap because the region contains its 64 KiB buffer.
    auto region = std::make_unique<ArchiveRegion>();
    if (!signedEnd || !locateArchive(file, *signedEnd, *region, why))
        return failed(why);

    // Declared after the file and the region, so it is destroyed before them and libarchive never
    // holds a dangling region. Only zstd and tar are enabled, so a payload in another format is
    // refused.
    std::unique_ptr<archive, ArchiveDeleter> payload(archive_read_new());
    archive_read_support_filter_zstd(payload.get());
    archive_read_support_format_tar(payload.get());
    if (archive_read_open(payload.get(), region.get(), nullptr, readRegion, nullptr) != ARCHIVE_OK)
        return failed(std::string("has a payload that cannot be read: ") +
                      archive_error_string(payload.get()));
    archive_entry* entry = nullptr;
    int next;
    while ((next = archive_read_next_header(payload.get(), &entry)) == ARCHIVE_OK) {
        // The name must match exactly, so "bin/Miruon" is passed over, as is a directory or link
        // called Miruon. The first regular file of that name decides the result, and later entries
        // are not read.
        if (std::strcmp(archive_entry_pathname(entry), kAgentEntry) != 0 ||
            archive_entry_filetype(entry) != AE_IFREG)
            continue;
        const platform::UniqueFd agent =
            entryInMemory(payload.get(), archive_entry_size(entry), why);
        if (!agent.valid())
            return failed(why);
        platform::FileVersionInfo info;
        // The memory file has no name on disk, so it is opened through /proc. That open starts at
        // offset 0 although the copying left this descriptor at the end; `agent` must stay open
        // until the version is read.
        if (!platform::readFileVersion(QStringLiteral("/proc/self/fd/%1").arg(agent.get()), info))
            return failed("carries an agent without a version record");
        return platform::formatFileVersion(info).toStdString();
    }
    // The loop also ends on warnings and errors, so anything but a clean end of the archive is
    // reported as damage, not as a missing agent.
    if (next != ARCHIVE_EOF)
        return failed(std::string("has a damaged payload: ") + archive_error_string(payload.get()));
    return failed("carries no agent (Miruon)");
}

}  // namespace devserver
