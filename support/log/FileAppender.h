#pragma once

#include <QString>

#include "support/log/Appender.h"

namespace Ux {

// Appends one UTF-8 line per message to a file: "time stamp, level name right-aligned to
// seven places, ' : ', message" and CR LF (every line feed of the message also becomes CR LF).
// The file is opened, appended to and closed for each line, so nothing stays open between
// lines and other processes may read and write it meanwhile. The line goes out in one append,
// so lines of several processes never mix. A file that cannot be opened loses the line
// silently. The path is kept whole, also beyond 259 characters; the file system's own limits
// apply.
class CFileAppender : public CAppender {
public:
    CFileAppender(std::int32_t threshold, const QString& path);
    ~CFileAppender() override = default;

    void Write(std::int32_t level, const QString& message) override;

    // The name written for a level; a level outside the five is written as its number.
    static QString LevelName(std::int32_t level);

private:
    QString m_path;
};

}  // namespace Ux
