/*
 * Finds the drawings on disk and loads them whole; a missing folder gives empty results, so
 * callers can skip instead of failing.
 */
#include "DwgTestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace cad::test {

QString drawingsFolder() {
    const QString folder =
        QDir::cleanPath(QStringLiteral(CADEDITOR_PROJECT_ROOT "/../shared/drawings/autocad"));
    return QDir(folder).exists() ? folder : QString();
}

QStringList dwgFiles() {
    QStringList files;
    const QString folder = drawingsFolder();
    if (folder.isEmpty())
        return files;
    QDirIterator it(folder, {QStringLiteral("*.dwg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order, so sorting keeps the list the same from run to run.
    files.sort();
    return files;
}

std::string readBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened looks the same as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

}  // namespace cad::test
