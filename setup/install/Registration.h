#pragma once

#include <QString>

#include "setup/install/InstallLayout.h"

namespace setup {

// The folders the installation records in the registry key.
struct InstalledFolders {
    QString logPath;
    QString tempPath;
};

// The key with AppPath, LogPath and TempPath, and the folders made (mode 0700: they hold logs
// and downloads). LogPath and TempPath that the key already names are kept. False, with
// errno-like `error` and the failing `path`, when the key or a folder cannot be written.
bool registerFolders(const InstallLayout& layout, InstalledFolders& folders, int* error,
                     QString* path);

// The folders as the key names them now, or the defaults.
InstalledFolders recordedFolders(const InstallLayout& layout);

// The agent's value in the Run key ("start with the desktop"), made with the key when the key
// is missing. Left out when the member switched starting at log-in off (AutoStart 0), or when
// the command line would not fit in the value. False when the registry refused the write.
bool registerRunValue(const InstallLayout& layout);

// "\"<agent>\" /AutoStart", a double quote in the path written twice; empty when it would not
// fit in the 260 characters of the value.
QString runCommandLine(const QString& agentPath);

// Whether the settings key is there.
bool settingsKeyExists();

// Removes the Run value and the installer's values (AppPath, TempPath); with `removeSettings`
// the whole key, and "Software\Orvelle" when nothing else is left in it.
void unregister(bool removeSettings);

}  // namespace setup
