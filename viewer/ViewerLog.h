#pragma once

#include <QString>

// The viewer's log, "mrcad.log" in $XDG_DATA_HOME/Orvelle/Miruon/Log.
//
// Each call appends "yyyy-mm-dd hh:nn:ss " in local time, the text and CR LF, in UTF-8 without
// a byte-order mark; a file of 1 MiB or more is started afresh. One line is written under a lock
// held by this process's threads and, through flock on the file, by every other viewer process,
// so conversions running side by side neither lose nor mix lines. A line that cannot be written
// is dropped.
void WriteViewerLog(const QString& text);

// The file WriteViewerLog writes to; its folders may not exist yet.
QString ViewerLogPath();

inline constexpr qint64 kViewerLogLimit = 1048576;
