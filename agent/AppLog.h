#pragma once

#include <QString>

// The agent's log: log4cpp's root category, written to "App.log" in the log folder.
// Every text goes to the library as data, never as a format.

// The member's state folder, $XDG_STATE_HOME/orvelle/Miruon (~/.local/state/orvelle/Miruon by
// default): the log's place when the settings name none.
QString DefaultLogFolder();

// Sets up the rolling file appender and the pattern layout in `logFolder`, or in
// DefaultLogFolder() when it is empty; a missing folder is made. A folder or file that cannot
// be written is reported on standard error, a library failure is logged at WARN, and start-up
// goes on either way, possibly without a log file.
void ConfigureAppLog(const QString& logFolder);

void LogDebug(const QString& text);
void LogInfo(const QString& text);
void LogWarn(const QString& text);
void LogError(const QString& text);
