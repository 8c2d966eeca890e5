#pragma once

#include <QString>
#include <QStringList>

namespace setup {

// Puts a whole new tree in the place of the live one with renames, so that an installation
// killed at any moment leaves one of the two whole. The live folder and the two beside it are
// on one file system (one parent folder).
//
// Where the file system can, the two trees trade places in one step (RENAME_EXCHANGE), and
// the live path never stops naming a whole tree. Elsewhere the old tree is renamed aside to
// `previous` first; recover() puts it back when a switch died between the two renames.
//
// Folders of the member inside the live tree (`kept`, such as a log folder) belong to the live
// path, not to a tree: after each switch they move into the tree that is live, and recover()
// brings back those that a killed run left beside it.
class TreeSwitch {
public:
    TreeSwitch(QString live, QString staging, QString previous, QStringList kept = {},
               bool mayExchange = true);

    // Undoes what an interrupted run left: a live tree renamed aside comes back, and the
    // trees beside it are removed. False, with errno, when that fails.
    bool recover();

    // The tree at `staging` becomes the live one. False, with errno, when it could not; then
    // nothing has changed.
    bool switchOver();
    // The old tree becomes the live one again and the new one goes back to `staging`.
    bool switchBack();
    // Removes the old tree after a switch; a failure only leaves it for recover().
    void discardOld();

    // Whether a tree was live before switchOver.
    bool hadOld() const { return m_hadOld; }

    // Removes the file, link or whole folder at `path` without following links; true when
    // nothing is left there.
    static bool removeTree(const QString& path);

    // Moves the `kept` entries of the tree at `from` (folders, or links the member made) into
    // the tree at `to`; when `to` has a real folder of that name already, a real folder's
    // entries join it, those it has already staying where they are.
    static void carry(const QStringList& kept, const QString& from, const QString& to);

private:
    QString oldTree() const { return m_exchanged ? m_staging : m_previous; }
    bool syncParent() const;

    QString m_live;
    QString m_staging;
    QString m_previous;
    QStringList m_kept;
    bool m_mayExchange;
    bool m_hadOld = false;
    bool m_exchanged = false;
};

}  // namespace setup
