#pragma once

#include <QString>

namespace setup {

// Asks every process of this user that runs the program at `agentPath` to end (SIGTERM, which
// the agent answers by ending at once) and waits for them, a few seconds at most. Whether any
// was running.
bool endRunningAgents(const QString& agentPath);

// Starts the agent with no arguments, detached, in the member's home folder, its output going
// nowhere; its process id, or 0 when it could not be started.
qint64 startAgent(const QString& agentPath);

}  // namespace setup
