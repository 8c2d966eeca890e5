// docs/ARCHITECTURE.md and the folder READMEs against the tree: every top folder has a short
// README and a row in the folder map, and every folder and file they name is there.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <set>

namespace {

const QString kRoot = QStringLiteral(PROJECT_SOURCE_DIR);

QString Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The folders of the tracked files, each with every folder above it ("ui", "ui/wnd", ...).
std::set<QString> TrackedFolders() {
    QProcess git;
    git.setWorkingDirectory(kRoot);
    git.start(QStringLiteral("git"), {QStringLiteral("ls-files")});
    git.waitForFinished(60000);
    std::set<QString> folders;
    for (const QString& file : QString::fromUtf8(git.readAllStandardOutput()).split(u'\n')) {
        for (qsizetype slash = file.indexOf(u'/'); slash > 0; slash = file.indexOf(u'/', slash + 1))
            folders.insert(file.left(slash));
    }
    return folders;
}

std::set<QString> TopFolders(const std::set<QString>& folders) {
    std::set<QString> top;
    for (const QString& folder : folders)
        if (!folder.contains(u'/'))
            top.insert(folder);
    return top;
}

// A folder named as `name/` in a document of `base` ("" for the root): below base, at any
// depth, or from the root.
bool FolderExists(const std::set<QString>& folders, const QString& base, const QString& name) {
    if (folders.count(name))
        return true;
    for (const QString& folder : folders) {
        const bool below = base.isEmpty() || folder.startsWith(base + u'/');
        if (below && (folder == base + u'/' + name || folder.endsWith(u'/' + name)))
            return true;
    }
    return false;
}

// What a document names that is not there: `folders/` and relative links. A folder's README
// names its own folders; the documents in docs/ name those of the whole tree.
QStringList Missing(const std::set<QString>& folders, const QString& document) {
    const QString folderOf = QFileInfo(document).path();
    const QString base = folderOf == QStringLiteral("docs") ? QString() : folderOf;
    const QString text = Read(kRoot + u'/' + document);
    QStringList missing;
    static const QRegularExpression folder(
        QStringLiteral("`([A-Za-z0-9_.-]+(?:/[A-Za-z0-9_.-]+)*)/`"));
    for (const auto& match : folder.globalMatch(text)) {
        if (!FolderExists(folders, base, match.captured(1)))
            missing << match.captured(0);
    }
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)#:]+)\\)"));
    for (const auto& match : link.globalMatch(text)) {
        const QString target = QDir::cleanPath(kRoot + u'/' + folderOf + u'/' + match.captured(1));
        if (!QFileInfo::exists(target))
            missing << match.captured(1);
    }
    return missing;
}

TEST(Documents, EveryTopFolderHasAReadmeOfAtMostTwentyLines) {
    const std::set<QString> top = TopFolders(TrackedFolders());
    ASSERT_GT(top.size(), 10u);
    for (const QString& folder : top) {
        SCOPED_TRACE(folder.toStdString());
        const QString readme = Read(kRoot + u'/' + folder + QStringLiteral("/README.md"));
        ASSERT_FALSE(readme.isEmpty());
        EXPECT_LE(readme.trimmed().count(u'\n') + 1, 20);
        EXPECT_TRUE(Missing(TrackedFolders(), folder + QStringLiteral("/README.md")).isEmpty())
            << Missing(TrackedFolders(), folder + QStringLiteral("/README.md"))
                   .join(u' ')
                   .toStdString();
    }
}

TEST(Documents, TheFolderMapNamesEveryTopFolderAndOnlyFoldersThatAreThere) {
    const std::set<QString> folders = TrackedFolders();
    const QString architecture = Read(kRoot + QStringLiteral("/docs/ARCHITECTURE.md"));
    const qsizetype start = architecture.indexOf(QStringLiteral("\n## Folders\n"));
    ASSERT_GE(start, 0);
    const QString map = architecture.mid(
        start, architecture.indexOf(u'\n' + QStringLiteral("## "), start + 1) - start);
    std::set<QString> rows;
    static const QRegularExpression row(QStringLiteral("^\\| `([^`]+)/` \\|"),
                                        QRegularExpression::MultilineOption);
    for (const auto& match : row.globalMatch(map))
        rows.insert(match.captured(1));
    for (const QString& folder : TopFolders(folders))
        EXPECT_TRUE(rows.count(folder)) << folder.toStdString() << " has no row";
    const QStringList missing = Missing(folders, QStringLiteral("docs/ARCHITECTURE.md"));
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
}

}  // namespace
