#pragma once

// Whether the updater has work, decided before any window: online, the agent program is
// installed, and the web server publishes a version text that differs from the agent's. A yes
// is the run's first log line, "Auto Update: Version(...)"; a no leaves no trace.
bool IsUpdateNeeded();
