#pragma once

#include <QString>
#include <optional>

namespace setup {

// The path below the target folder that an archive entry named `name` is written to, as
// "a/b/c" ("./" in front and "/" at the end dropped); null for a name that could land outside
// the folder or that an installation has no use for: absolute, "." or ".." components, empty
// components, control characters, or nothing at all.
std::optional<QString> safeEntryPath(const QString& name);

// Whether a symbolic link may point at `target`: a relative path that only goes down from the
// link's folder (no "." or ".." components). A chain of such links never leaves the folder,
// whatever else the archive holds; a ".." could, once it follows a link that points up.
bool isSafeSymlinkTarget(const QString& target);

}  // namespace setup
