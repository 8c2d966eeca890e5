#pragma once

#include <QString>

// The agent's log: log4cpp's root category, written to "App.log" in the log folder.
// Every text goes to the library as data, never as a format.

// Sets up the rolling file appender and the pattern layout; a failure is logged at WARN and
// start-up goes on, possibly without a log file.
void ConfigureAppLog(const QString& logFolder);

void LogDebug(const QString& text);
void LogInfo(const QString& text);
void LogWarn(const QString& text);
