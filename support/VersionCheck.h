#pragma once

#include <QString>

// The version check of the agent and the updater: the installed agent's file version against
// the version text the web server publishes.

// The agent program in the installation folder (AppPath).
QString GetAgentProgramPath();
// True when the agent program is there as a file; a folder of that name does not count.
bool IsAgentProgramPresent();

// The agent program's file version text, trimmed; empty when it has no version record.
QString GetClientVersion();
// The version file's whole body, trimmed of white space; empty for a status outside 200 to
// 299 or a failed request, and for a file of more than 4 KiB or one that took longer than the
// service's time limit (support/ServiceRequest.h).
QString GetServerVersion();

// Any difference counts, ignoring letter case, so an older server version or an agent without
// a version record updates too; an empty server version never does.
bool IsUpdateAvailable(const QString& clientVersion, const QString& serverVersion);
