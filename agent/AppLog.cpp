/*
 * Sets up log4cpp's root category with one rolling file appender and writes the agent's lines
 * through it. ConfigureAppLog settles the folder, makes it and probes the file before the library
 * opens it, so that a failure shows on standard error and start-up goes on. The Log functions
 * share only the root category with it, so it has to run first for their lines to reach the file.
 */
#include "agent/AppLog.h"

#include <fcntl.h>
#include <log4cpp/Category.hh>
#include <log4cpp/PatternLayout.hh>
#include <log4cpp/RollingFileAppender.hh>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/files/UniqueFd.h"
#include "platform/files/XdgDirs.h"
#include "platform/text/Codec.h"

namespace {

// 1 MiB (1024 * 1024 bytes). A full file is renamed to App.log.1, so with one backup the log takes
// about 2 MiB.
constexpr size_t kMaxFileSize = 1048576;
constexpr unsigned kBackups = 1;
constexpr mode_t kFileMode = 0644;

// The state folders are private: each one this makes gets 0700, as the XDG rules ask.
bool MakeFolders(const QString& logFolder) {
    if (!logFolder.isEmpty())
        return platform::makeFolder(logFolder, 0700);
    // Grows by one level per pass, the empty string giving the state home itself: for /s, the
    // folders are /s, /s/orvelle and /s/orvelle/Miruon. The last must stay equal to
    // DefaultLogFolder().
    QString path = platform::stateHome();
    for (const QString& below :
         {QString(), QStringLiteral("/orvelle"), QStringLiteral("/Miruon")}) {
        path += below;
        if (!platform::makeFolder(path, 0700))
            return false;
    }
    return true;
}

// log4cpp opens its file without a word when that fails; find out first and say why.
void CheckLogIsWritable(const QString& logFolder, const QString& folder,
                        const std::string& fileName) {
    if (!MakeFolders(logFolder)) {
        std::fprintf(stderr, "Miruon: the log folder %s cannot be made\n",
                     QFile::encodeName(folder).constData());
        return;
    }
    // Without O_TRUNC an existing log keeps its lines; O_CREAT makes a missing one.
    const platform::UniqueFd probe(
        ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kFileMode));
    if (!probe.valid()) {
        std::fprintf(stderr, "Miruon: the log file %s cannot be written: %s\n", fileName.c_str(),
                     std::strerror(errno));
    }
}

}  // namespace

QString DefaultLogFolder() {
    return platform::stateHome() + QStringLiteral("/orvelle/Miruon");
}

void ConfigureAppLog(const QString& logFolder) {
    const QString folder = logFolder.isEmpty() ? DefaultLogFolder() : logFolder;
    log4cpp::Category& root = log4cpp::Category::getRoot();
    try {
        const std::string fileName = platform::toAnsi(folder + QStringLiteral("/App.log"));
        CheckLogIsWritable(logFolder, folder, fileName);
        auto layout = std::make_unique<log4cpp::PatternLayout>();
        layout->setConversionPattern("%d: %p %c %x: %m%n");
        auto appender = std::make_unique<log4cpp::RollingFileAppender>(
            "RollingFileAppender", fileName, kMaxFileSize, kBackups, true, kFileMode);
        appender->setLayout(layout.release());  // the appender owns its layout
        root.addAppender(appender.release());   // and the category its appender
    } catch (const log4cpp::ConfigureFailure& failure) {
        // The std::string selects the plain-text overload; a char pointer would be taken as a
        // printf format.
        root.warn(std::string(failure.what()));
    }
    root.setPriority(log4cpp::Priority::DEBUG);
}

void LogDebug(const QString& text) {
    log4cpp::Category::getRoot().debug(platform::toAnsi(text));
}
void LogInfo(const QString& text) {
    log4cpp::Category::getRoot().info(platform::toAnsi(text));
}
void LogWarn(const QString& text) {
    log4cpp::Category::getRoot().warn(platform::toAnsi(text));
}
void LogError(const QString& text) {
    log4cpp::Category::getRoot().error(platform::toAnsi(text));
}
