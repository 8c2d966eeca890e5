#include "updater/UpdaterLog.h"

#include "platform/files/XdgDirs.h"
#include "support/Helpers.h"
#include "support/Settings.h"
#include "support/log/FileAppender.h"
#include "support/log/Logger.h"

QString DefaultUpdaterLogFolder() {
    return platform::stateHome() + QStringLiteral("/orvelle/Patchwell");
}

QString UpdaterLogPath(const QString& logFolder, const QDate& day) {
    return AddTrailingBackslash(logFolder) +
           QString::asprintf("Patchwell-%04d-%02d-%02d.log", day.year(), day.month(), day.day());
}

void AttachUpdaterLog() {
    const QString setting = CSingleton<CSettings>::Instance().LogPath;
    const QString folder = setting.isEmpty() ? DefaultUpdaterLogFolder() : setting;
    // A refused update is told only here: a missing folder must not swallow that line.
    platform::makeFolder(folder);
    Ux::CLogger::Instance().AddAppender(std::make_unique<Ux::CFileAppender>(
        Ux::LOG_DEBUG, UpdaterLogPath(folder, QDate::currentDate())));
}
