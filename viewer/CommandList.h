#pragma once

#include <QString>

// The command elements DoCommand sends for a comma-separated list: every command on a line of
// its own (CR LF and four blanks), a switch value ("on", "off", "true" or "false", exactly so)
// directly behind the command before it. Items end at commas and at blanks; empty ones are
// dropped.
QString CommandListText(const QString& arg);
