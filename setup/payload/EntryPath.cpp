/*
 * Decides which names and link targets from an archive may be used below the installation folder.
 * Both public functions rest on one test of the path's text, and nothing here looks at the disk.
 * Entry names are tidied before the test, link targets are tested as they stand.
 */
#include "setup/payload/EntryPath.h"

#include <QStringList>
#include <algorithm>

namespace setup {

namespace {

// The two separators are named apart because Unicode does not class them as control characters,
// though they break lines too.
bool hasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

bool isPlainDownwardPath(const QString& path) {
    if (path.isEmpty() || path.startsWith(u'/') || hasControlCharacter(path))
        return false;
    // Splitting keeps empty parts, so "a//b" gives "a", "", "b" and is refused.
    const QStringList parts = path.split(u'/');
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

}  // namespace

std::optional<QString> safeEntryPath(const QString& name) {
    QString path = name;
    // "./a/b/" becomes "a/b", while "./" becomes empty and is refused below. Only one slash is
    // dropped at the end, so "a//" still fails.
    while (path.startsWith(QLatin1String("./")))
        path.remove(0, 2);
    if (path.endsWith(u'/'))
        path.chop(1);
    if (!isPlainDownwardPath(path))
        return std::nullopt;
    return path;
}

bool isSafeSymlinkTarget(const QString& target) {
    // Not tidied first: "./x" and "x/" are refused as targets, though they would pass as entry
    // names.
    return isPlainDownwardPath(target);
}

}  // namespace setup
