#pragma once

#include <QString>
#include <QStringList>

namespace setup {

// Names the programs of the suite know each other by; the agent and the updater hold the same.
inline constexpr char kAgentProgram[] = "Miruon";
inline constexpr char kUpdaterProgram[] = "Patchwell";
inline constexpr char kSetupProgram[] = "MiruonSetup";
inline constexpr char kSettingsKey[] = "Software\\Orvelle\\Miruon";
inline constexpr char kUpdaterTask[] = "Patchwell-{23C46D71-E6F1-4E3D-98F1-706B65EF9765}";
// The agent's value in the Run key.
QString runValueName();
// Folders inside the installation folder that hold the member's data, not the suite's (the
// viewer's log): an update keeps them, an uninstall too unless the settings go.
QStringList memberFolders();

// Where the installation of the current user lives, from the XDG base directories as they are
// when it is made.
struct InstallLayout {
    QString dataHome;         // $XDG_DATA_HOME
    QString vendorFolder;     // $XDG_DATA_HOME/Orvelle: the installation and the trees beside it
    QString appPath;          // the installed programs (AppPath)
    QString staging;          // the new tree while it is unpacked; the old one after the switch
    QString previous;         // the old tree between the two renames of a switch without exchange
    QString defaultLogPath;   // LogPath unless the settings name another
    QString defaultTempPath;  // TempPath likewise
    QString unitFile;         // the updater task's user unit
    QString applications;     // the member's desktop entries
    QString icons;            // the member's icon themes

    static InstallLayout current();

    QString program(const QString& name) const { return appPath + u'/' + name; }
};

}  // namespace setup
