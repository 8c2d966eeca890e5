/*
 * Redirects environment variables to folders below a base and puts the old values back in the
 * destructor. Each change goes through set(), which records the earlier value before overwriting
 * it. The environment belongs to the whole process, so nested objects must end in the reverse
 * order of their creation.
 */
#include "tests/common/IsolatedFolders.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "tests/common/TestEnvironment.h"

namespace testenv {

namespace {

void set(SavedVariables& saved, const char* variable, const QByteArray& value) {
    const char* previous = ::getenv(variable);
    // An unset variable is saved as nullopt rather than as an empty value, so that restoring can
    // unset it again.
    saved.emplace_back(variable, previous ? std::optional<QByteArray>(previous) : std::nullopt);
    ::setenv(variable, value.constData(), 1);
}

}  // namespace

SavedVariables useFoldersBelow(const QString& base) {
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {{"HOME", "home"},
                   {"XDG_CONFIG_HOME", "home/.config"},
                   {"XDG_DATA_HOME", "home/.local/share"},
                   {"XDG_CACHE_HOME", "home/.cache"},
                   {"XDG_STATE_HOME", "home/.local/state"},
                   {"XDG_RUNTIME_DIR", "runtime"},
                   {"TMPDIR", "tmp"}};
    SavedVariables saved;
    for (const auto& entry : folders) {
        const QString path = base + u'/' + QLatin1String(entry.folder);
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), 0700);
        set(saved, entry.variable, QFile::encodeName(path));
    }
    set(saved, "ORVELLE_TEST_ROOT", QFile::encodeName(base));
    return saved;
}

// root() is read before ORVELLE_TEST_ROOT changes, so a nested object's folder lies inside the
// outer one's.
IsolatedFolders::IsolatedFolders() : m_root(root() + QStringLiteral("/t-XXXXXX")) {
    if (!m_root.isValid())
        throw std::runtime_error("cannot make a folder for the test below " + root().toStdString());
    m_saved = useFoldersBelow(m_root.path());
}

IsolatedFolders::~IsolatedFolders() {
    // Runs before m_root is destroyed and removes the folder, so the variables stop naming it
    // first.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->second)
            ::setenv(it->first, it->second->constData(), 1);
        else
            ::unsetenv(it->first);
    }
}

}  // namespace testenv
