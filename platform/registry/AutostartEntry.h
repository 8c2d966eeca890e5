#pragma once

#include <QStringList>
#include <vector>

#include "platform/registry/RegFile.h"

namespace platform {

// Programs the desktop starts at log-in, as Windows starts the values of this key.
inline constexpr char kRunKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// $XDG_CONFIG_HOME/autostart/orvelle-run-<value name>.desktop, the name made safe for a file.
// The entry carries the icon of the program's menu entry (the one in
// $XDG_DATA_HOME/applications whose TryExec names it), when there is one.
QString autostartEntryPath(const QString& valueName);

// The command line of a Run value that starts `program` with `switches`: the path in quotes (a
// double quote inside written twice, as splitWindowsCommandLine reads it back), then the
// switches. Empty when it would not fit the value's 260 characters with the terminating zero,
// since a line cut short would start some other path.
QString runValueCommandLine(const QString& program, const QString& switches);

// Splits a command line the way Windows programs split theirs (quotes group, backslashes
// escape only before a quote, and not at all in the program name, where "" inside quotes is
// one quote).
QStringList splitWindowsCommandLine(const QString& commandLine);

// The Exec line of a desktop entry that runs exactly these arguments.
QString desktopExecLine(const QStringList& arguments);

// `text` as the value of a desktop entry's key holds it (backslash, tab and line ends escaped).
QString desktopEntryString(const QString& text);

// Brings the autostart entries in line with a change of the Run key's values: every text value
// has an entry that runs its command line, and entries of values that are gone are removed.
// Failures are silent; the registry change stands.
void syncAutostartEntries(const std::vector<RegValue>& before, const std::vector<RegValue>& after);

}  // namespace platform
