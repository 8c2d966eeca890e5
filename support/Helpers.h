#pragma once

#include <QString>

// Small helpers of the agent, shared with the updater.

// Keeps the user interface of the calling thread alive for `milliseconds`: runs its pending
// events, sleeps a millisecond, and again, until the time is up, or at once when a termination
// signal has come (platform::TerminationSignals), so the caller can wind down.
void PumpMessages(unsigned milliseconds);

// Full path of the running program.
QString GetModulePath();
// The path cut before its last "/", the one separator here (a backslash is part of a name);
// unchanged without one.
QString GetFolderOf(const QString& path);
// One separator appended unless the path is empty or already ends in one. On this system the
// separator is "/".
QString AddTrailingBackslash(const QString& path);
// The file version built into a program, "%d.%d.%d.%d"; empty for a file without one.
QString GetFileVersionText(const QString& path);
// True when the computer has no network connection.
bool IsOffline();
// True when a GET of the version file answers with a status from 200 to 299. A positive
// `timeoutMilliseconds` bounds the whole request; 0 leaves the HTTP client's defaults.
bool IsVersionFileReachable(int timeoutMilliseconds = 0);

// The address of the version file that the agent and the updater compare versions with.
QString VersionFileUrl();
