#pragma once

#include <QString>
#include <QStringList>

#include "setup/install/InstallLayout.h"

namespace setup {

// The desktop entries and icons an installed tree carries in its "share" folder, as paths
// below it ("applications/x.desktop", "icons/hicolor/…"), in the place they take below the
// member's data folder.
QStringList sharedFiles(const QString& tree);

// A desktop entry as installed: where an Exec or TryExec line names one of `programs` by its
// bare name first, the name becomes the program's path in `appPath`, quoted as the format
// wants; everything else stays as it is.
QString installedDesktopEntry(const QString& text, const QString& appPath,
                              const QStringList& programs);

// Puts the shared files of the live tree in place (each replaced atomically), removes those of
// `previousFiles` that the tree no longer has, and refreshes the desktop's databases. False,
// with errno and the failing `path`, when a file cannot be written.
bool installSharedFiles(const InstallLayout& layout, const QStringList& previousFiles,
                        QString* path);

// Removes `files` from the member's data folder, then the caches and folders that are left
// with nothing of anyone else in them, and refreshes the databases that still serve others.
void removeSharedFiles(const InstallLayout& layout, const QStringList& files);

}  // namespace setup
