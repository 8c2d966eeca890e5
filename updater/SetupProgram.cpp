#include "updater/SetupProgram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/files/UniqueFd.h"
#include "platform/trust/StartVerified.h"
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

}  // namespace

QString SetupProgramUrl() {
    return ServiceUrl(QStringLiteral("/media/install/miruon/MiruonSetup.exe"));
}

QString DownloadedSetupPath() {
    return AddTrailingBackslash(CSingleton<CSettings>::Instance().TempPath) +
           QStringLiteral("MiruonSetup");
}

bool PrepareDownloadFile(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        ::unlink(path.c_str());
    const platform::UniqueFd file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return file.valid();
}

platform::trust::VerifiedProgram CheckSetupProgram(const std::string& path) {
    using namespace platform::trust;
    const TrustResult own = checkOwnSignature();
    VerifiedProgram setup =
        verifyProgram(FromBytes(path), own.verified() ? own.publisher : Publisher{});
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
