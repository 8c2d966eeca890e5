#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

namespace testenv {

// Gives the calling test folders of its own for as long as it lives: HOME, the XDG folders
// (config, data, cache, state, runtime) and the temporary folder below a fresh folder, which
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
    void set(const char* variable, const QByteArray& value);

    QTemporaryDir m_root;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

}  // namespace testenv
