#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

namespace testenv {

// Variables with the values they had before; no value for one that was not set.
using SavedVariables = std::vector<std::pair<const char*, std::optional<QByteArray>>>;

// Points HOME, the XDG folders (config, data, cache, state, runtime) and TMPDIR at fresh folders
// of mode 0700 below `base`, and ORVELLE_TEST_ROOT (testenv::root()) at `base` itself.
SavedVariables useFoldersBelow(const QString& base);

// Gives the calling test folders of its own for as long as it lives, below a fresh folder that
// testenv::root() names meanwhile. Programs the test starts inherit them. The process's own
// folders come back afterwards, so no test sees another's registry, sockets, logs or records.
// Make it the first member of a fixture, so it outlives everything that uses the folders.
class IsolatedFolders {
public:
    IsolatedFolders();
    ~IsolatedFolders();
    IsolatedFolders(const IsolatedFolders&) = delete;
    IsolatedFolders& operator=(const IsolatedFolders&) = delete;

private:
    QTemporaryDir m_root;
    SavedVariables m_saved;
};

}  // namespace testenv
