#pragma once

#include <QString>
#include <QStringList>

#include "platform/trust/ProgramVerifier.h"

namespace platform::trust {

// Starts the sealed copy of a verified program, so that what runs is exactly what was checked:
// a file replaced or rewritten after the check is never run. `arguments` is the whole argument
// vector, its first element the name the program sees as its own (for a setup program, the
// path it was downloaded to).
//
// The program is detached: it runs in a session of its own as a grandchild that this process
// does not wait for, so it outlives this process, is no zombie of it and gets no terminal
// hang-up. It gets this process's environment and working folder, an empty signal mask and
// default signal dispositions, and no descriptor but 0, 1 and 2. A program that starts with
// "#!" runs through its interpreter, which reads the copy through /dev/fd; that descriptor is
// the one it inherits. Its /proc/self/exe is the copy, which carries the signature block too.
//
// True once the program image has been executed; false, with `error` saying why, when nothing
// runs — always for a program that is not verified. Any thread may call it: between fork and
// exec only async-signal-safe calls are made.
bool startVerified(const VerifiedProgram& program, const QStringList& arguments,
                   QString* error = nullptr);

}  // namespace platform::trust
