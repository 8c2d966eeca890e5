#include "support/log/FileAppender.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

#include "platform/files/UniqueFd.h"
#include "platform/files/WriteFully.h"

namespace Ux {

namespace {

// Local time with milliseconds: "2026-12-21 09:30:05.042".
QString timeStamp() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                             local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                             local.tm_sec, int(now.tv_nsec / 1000000));
}

}  // namespace

CFileAppender::CFileAppender(std::int32_t threshold, const QString& path)
    : CAppender(threshold), m_path(path) {}

QString CFileAppender::LevelName(std::int32_t level) {
    switch (level) {
        case LOG_DEBUG:
            return QStringLiteral("DEBUG");
        case LOG_INFO:
            return QStringLiteral("INFO");
        case LOG_WARNING:
            return QStringLiteral("WARNING");
        case LOG_ERROR:
            return QStringLiteral("ERROR");
        case LOG_FATAL:
            return QStringLiteral("FATAL");
        default:
            return QString::number(level);
    }
}

void CFileAppender::Write(std::int32_t level, const QString& message) {
    QString line = timeStamp() + QLatin1Char(' ') + LevelName(level).rightJustified(7) +
                   QStringLiteral(" : ") + message + QLatin1Char('\n');
    line.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray bytes = line.toUtf8();

    const QByteArray path = QFile::encodeName(m_path);
    // O_APPEND puts every write at the end of the file, also with other writers on it, and one
    // write of the whole line keeps it whole.
    const platform::UniqueFd fd(
        ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid())
        return;
    platform::writeFully(bytes, [&fd](const char* data, size_t size, qsizetype) {
        return ::write(fd.get(), data, size);
    });
}

}  // namespace Ux
