#include "setup/install/InstallLayout.h"

#include "platform/files/XdgDirs.h"
#include "platform/scheduler/UnitName.h"

namespace setup {

QString runValueName() {
    return QStringLiteral("미르온");
}

QStringList memberFolders() {
    return {QStringLiteral("Log")};
}

InstallLayout InstallLayout::current() {
    InstallLayout layout;
    layout.dataHome = platform::dataHome();
    layout.vendorFolder = layout.dataHome + QStringLiteral("/Orvelle");
    layout.appPath = layout.vendorFolder + QStringLiteral("/Miruon");
    layout.staging = layout.vendorFolder + QStringLiteral("/.Miruon.setup");
    layout.previous = layout.vendorFolder + QStringLiteral("/.Miruon.previous");
    // The agent logs here too when LogPath is empty.
    layout.defaultLogPath = platform::stateHome() + QStringLiteral("/orvelle/Miruon");
    layout.defaultTempPath = platform::cacheHome() + QStringLiteral("/orvelle/Miruon");
    layout.unitFile = layout.dataHome + QStringLiteral("/systemd/user/") +
                      platform::taskUnitName(QString::fromLatin1(kUpdaterTask));
    layout.applications = layout.dataHome + QStringLiteral("/applications");
    layout.icons = layout.dataHome + QStringLiteral("/icons");
    return layout;
}

}  // namespace setup
