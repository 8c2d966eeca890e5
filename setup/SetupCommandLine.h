#pragma once

#include <QString>
#include <QStringList>

namespace setup {

// The switches of the setup program, written as Windows installers take them: "/S" runs
// silently, "/Uninstall" removes the installation, "/RemoveSettings" with it also removes the
// member's settings and logs, "/ReplacePublisher" lets it install over a suite another publisher
// signed. Letter case does not matter.
struct SetupCommandLine {
    bool silent = false;
    bool uninstall = false;
    bool removeSettings = false;
    bool replacePublisher = false;
    QString error;  // the switch that is not known; empty when all are

    static SetupCommandLine parse(const QStringList& arguments);
};

}  // namespace setup
