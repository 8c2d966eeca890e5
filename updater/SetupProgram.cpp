#include "updater/SetupProgram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/trust/StartVerified.h"
#include "support/EasyCurl.h"
#include "support/Helpers.h"
#include "support/ServiceUrls.h"
#include "support/Settings.h"
#include "support/log/Logger.h"
#include "support/threads/NoCancel.h"

namespace {

QString FromBytes(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

void Refused(const QString& reason) {
    Ux::CLogger::Instance().Log(Ux::LOG_WARNING,
                                "Auto Update: the setup program was not started: %ls",
                                qUtf16Printable(reason));
}

constexpr std::uint64_t kUnannouncedLimit = std::uint64_t(1) << 30;

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why the download stopped writing, in the member's words; empty when it did not.
QString StopReason(const Ux::CEasyCurl& client, const QString& path, std::uint64_t limit,
                   std::int64_t expectedSize) {
    if (client.IsOverLimit())
        return expectedSize > 0 ? QStringLiteral(
                                      "the setup program is larger than the %1 bytes the server "
                                      "announced")
                                      .arg(limit)
                                : QStringLiteral("the setup program is larger than 1 GiB");
    switch (const int error = client.GetWriteError()) {
        case 0:
            return {};
        case ENOSPC:
            return QStringLiteral("the disk that holds %1 is full (%2)")
                .arg(path, ErrorText(error));
        case EDQUOT:
            return QStringLiteral("the disk quota for %1 is used up (%2)")
                .arg(path, ErrorText(error));
        default:
            return QStringLiteral("%1 could not be written (%2)").arg(path, ErrorText(error));
    }
}

// Removes `path` only while it still names the file open at `fd`.
void RemoveIfSame(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    if (::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        open.st_dev == named.st_dev && open.st_ino == named.st_ino)
        ::unlink(path.c_str());
}

}  // namespace

QString SetupProgramUrl() {
    return ServiceUrl(QStringLiteral("/media/install/miruon/MiruonSetup.exe"));
}

QString DownloadedSetupPath() {
    return AddTrailingBackslash(CSingleton<CSettings>::Instance().TempPath) +
           QStringLiteral("MiruonSetup");
}

platform::UniqueFd PrepareDownloadFile(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        ::unlink(path.c_str());
    platform::UniqueFd file(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid())
        Refused(QStringLiteral("%1 could not be made (%2)").arg(FromBytes(path), ErrorText(errno)));
    return file;
}

std::uint64_t DownloadLimit(std::int64_t expectedSize) {
    return expectedSize > 0 ? std::uint64_t(expectedSize - 1) : kUnannouncedLimit;
}

bool DownloadStopped(const Ux::CEasyCurl& client, int fd, const std::string& path,
                     std::uint64_t limit, std::int64_t expectedSize) {
    const QString reason = StopReason(client, FromBytes(path), limit, expectedSize);
    if (reason.isEmpty())
        return false;
    RemoveIfSame(fd, path);
    Ux::CLogger::Instance().Log(Ux::LOG_WARNING,
                                "Auto Update: the download stopped: %ls; the partial file was "
                                "removed",
                                qUtf16Printable(reason));
    return true;
}

platform::trust::VerifiedProgram CheckSetupProgram(int fd) {
    using namespace platform::trust;
    const TrustResult own = checkOwnSignature();
    VerifiedProgram setup = verifyProgram(fd, own.verified() ? own.publisher : Publisher{});
    if (!setup.verified())
        Refused(QStringLiteral("%1 (%2)").arg(setup.result().reason,
                                              statusName(setup.result().status)));
    return setup;
}

bool StartSetupProgram(const platform::trust::VerifiedProgram& setup, const std::string& path) {
    // Started whole or not at all: a forced stop waits until the program runs.
    const Ux::CNoCancel noCancel;
    QString error;
    if (platform::trust::startVerified(setup, {FromBytes(path), QStringLiteral("/S")}, &error))
        return true;
    Refused(error);
    return false;
}
