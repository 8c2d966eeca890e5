#pragma once

// The update check of the agent's start-up, and the updater's scheduled task.

// True when the task scheduler (the systemd user manager) runs or is starting.
bool IsSchedulerServiceRunning();

// Starts the updater's task through the scheduler; true when the scheduler took it. Otherwise
// "systemctl --user start" of the task is tried as well, which never counts as success.
bool RunUpdaterTask();

// Compares the agent's version with the server's and starts the updater when they differ;
// true when the updater was started and the agent must end.
bool CheckForUpdate();
