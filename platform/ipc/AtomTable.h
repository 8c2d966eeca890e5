#pragma once

#include <QString>

namespace platform {

// Registered window messages: RegisterWindowMessage. A name becomes a number in
// kFirstRegisteredMessage..kLastRegisteredMessage that is the same for the same name, compared
// ignoring case, in every process of the user, for as long as the runtime folder lives (that
// is, the user's session).
//
// The table is the file "atoms" in the runtime folder, one line per name: four hex digits, a
// tab, the name in UTF-8 with '%', tab, CR and LF written as %XX. Every registration reads and,
// for a new name, appends under an exclusive flock on that file, so two processes registering
// the same new name at once get one number. Lines that cannot be parsed (a write cut off by a
// crash) are skipped; their number is never handed out again.
//
// The numbers are handed out in order from 0xC000. Returns 0, the failure of
// RegisterWindowMessage, for an empty name, a name longer than 255 characters, a full table
// or a runtime folder that cannot be used.
inline constexpr unsigned kFirstRegisteredMessage = 0xC000;
inline constexpr unsigned kLastRegisteredMessage = 0xFFFF;
inline constexpr int kMaxAtomNameLength = 255;

unsigned registerWindowMessage(const QString& name);

// The name under which `message` was registered (in the letter case of its first
// registration); empty for a number that is not in the table.
QString registeredMessageName(unsigned message);

}  // namespace platform
