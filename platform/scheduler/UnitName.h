#pragma once

#include <QString>

namespace platform {

// A name escaped into a systemd unit name, as systemd-escape does: "/" becomes "-", and every
// byte of the UTF-8 text that is not an ASCII letter or digit, ":", "_" or "." (and a leading
// ".") becomes "\xNN". Task names such as "Patchwell-{...}" hold characters that a unit name
// may not, so a task's unit carries its name in this form.
QString escapeUnitName(const QString& name);

// The user unit that runs a task: the task name escaped, with ".service".
QString taskUnitName(const QString& taskName);

}  // namespace platform
