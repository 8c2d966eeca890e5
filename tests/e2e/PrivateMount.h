#pragma once

// A small file system of the test's own over a folder, seen only by the programs the test runs
// in it: a tmpfs of a given size in a mount namespace that a sleeping process holds. Needs root
// (or CAP_SYS_ADMIN) and util-linux's unshare and nsenter.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "tests/setup/SetupFixture.h"

namespace testenv {

class PrivateMount {
public:
    PrivateMount(const QString& folder, qint64 sizeBytes);
    ~PrivateMount();
    PrivateMount(const PrivateMount&) = delete;
    PrivateMount& operator=(const PrivateMount&) = delete;

    // Why there is none; empty once mounted.
    const QString& refusal() const { return m_refusal; }

    // Runs a program inside the namespace, with the test's environment.
    testsetup::Run run(const QString& program, const QStringList& arguments) const;
    // What starts a program inside the namespace, to be followed by the program and its
    // arguments, for one that runs on while the test goes on.
    QStringList launcher() const;
    // Makes the file system read-only.
    bool makeReadOnly() const;
    // `path` (below the folder) as this process reaches it.
    QString outside(const QString& path) const;

private:
    QProcess m_holder;
    QString m_folder;
    QString m_refusal;
};

}  // namespace testenv
