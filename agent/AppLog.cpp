#include "agent/AppLog.h"

#include <log4cpp/Category.hh>
#include <log4cpp/PatternLayout.hh>
#include <log4cpp/RollingFileAppender.hh>

#include <memory>

#include "platform/text/Codec.h"

namespace {

constexpr size_t kMaxFileSize = 1048576;
constexpr unsigned kBackups = 1;

}  // namespace

void ConfigureAppLog(const QString& logFolder) {
    log4cpp::Category& root = log4cpp::Category::getRoot();
    try {
        const std::string fileName = platform::toAnsi(logFolder + QStringLiteral("/App.log"));
        auto layout = std::make_unique<log4cpp::PatternLayout>();
        layout->setConversionPattern("%d: %p %c %x: %m%n");
        auto appender = std::make_unique<log4cpp::RollingFileAppender>(
            "RollingFileAppender", fileName, kMaxFileSize, kBackups, true, 0644);
        appender->setLayout(layout.release());  // the appender owns its layout
        root.addAppender(appender.release());   // and the category its appender
    } catch (const log4cpp::ConfigureFailure& failure) {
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
