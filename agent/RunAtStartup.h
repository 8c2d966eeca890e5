#pragma once

// Start with the desktop session: the agent's value in the current user's Run key, which the
// registry mirrors into an autostart entry, so the desktop starts the agent at log-in with
// "/AutoStart". The key is not created; failures are results.

// Writes (enable) or deletes the value "미르온" = "\"<path of the running agent>\" /AutoStart";
// false when the key cannot be opened, the value cannot be written or deleted (a missing value
// included), or the command line would not fit in 260 characters.
bool SetRunAtStartup(bool enable);
