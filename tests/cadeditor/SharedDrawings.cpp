/*
 * Finds the real drawings on disk; a missing folder becomes an empty path and then an empty list,
 * so callers can skip without an error.
 */
#include "tests/cadeditor/SharedDrawings.h"

#include <QDir>
#include <QDirIterator>

namespace shared {

QString drawingsFolder() {
    const QString folder = QStringLiteral(ORVELLE_SOURCE_DIR "/../shared/drawings/autocad");
    return QDir(folder).exists() ? QDir(folder).canonicalPath() : QString();
}

QStringList drawings(const QStringList& patterns, bool subfolders) {
    const QString folder = drawingsFolder();
    if (folder.isEmpty())
        return {};
    QStringList found;
    QDirIterator it(folder, patterns, QDir::Files,
                    subfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        found << it.next();
    // Directory iteration promises no order, so sorting keeps runs repeatable.
    found.sort();
    return found;
}

}  // namespace shared
