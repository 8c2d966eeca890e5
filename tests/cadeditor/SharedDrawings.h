#pragma once

// The real drawings of the project's shared folder (../shared/drawings from the project's root):
// the CAD program that defines DXF and DWG saved them. Tests over them skip where it is missing.

#include <QString>
#include <QStringList>

namespace shared {

// The folder, or empty when it is missing.
QString drawingsFolder();
// Files of the folder (and its subfolders) whose names match the patterns, sorted.
QStringList drawings(const QStringList& patterns, bool subfolders = false);

}  // namespace shared
