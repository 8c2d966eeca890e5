#include "support/log/Logger.h"

#include <cstdarg>

#include "support/threads/AutoLock.h"
#include "support/threads/NoCancel.h"

namespace Ux {

namespace {

// Cut to the limit without leaving half of a surrogate pair at the end.
void limitLength(QString& message) {
    if (message.size() <= CLogger::kMaxMessageLength)
        return;
    qsizetype length = CLogger::kMaxMessageLength;
    if (message.at(length - 1).isHighSurrogate())
        --length;
    message.truncate(length);
}

}  // namespace

CLogger::~CLogger() {
    CAutoLock lock(m_lock);
    m_appenders.clear();
}

void CLogger::AddAppender(std::unique_ptr<CAppender> appender) {
    if (!appender)
        return;
    CAutoLock lock(m_lock);
    m_appenders.push_back(std::move(appender));
}

void CLogger::Log(std::int32_t level, const char* format, ...) {
    QString message;
    bool formatted = true;
    {
        // Not cut short between va_start and va_end.
        CNoCancel noCancel;
        va_list arguments;
        va_start(arguments, format);
        try {
            message = QString::vasprintf(format ? format : "", arguments);
            limitLength(message);
        } catch (...) {
            formatted = false;
        }
        va_end(arguments);
    }
    if (!formatted)
        return;

    // A thread stopped by force may end while it waits for the lock, holding nothing yet, but
    // must not unwind out of the middle of a line, with the file open.
    CAutoLock lock(m_lock);
    CNoCancel noCancel;
    for (const auto& appender : m_appenders) {
        try {
            if (appender->IsEnabled(level))
                appender->Write(level, message);
        } catch (...) {
            // An output that fails costs its own line only.
        }
    }
}

}  // namespace Ux
