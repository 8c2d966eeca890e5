#pragma once

#include "setup/install/InstallLayout.h"
#include "setup/install/Registration.h"
#include "setup/install/SetupOutcome.h"
#include "setup/payload/SetupImage.h"

namespace setup {

// Installs the payload of a setup program for the current user, or updates the installation
// in place: the new tree is unpacked beside the live one and checked, then the two are switched
// with renames, so an installation that fails or is killed leaves the previous one whole. Only
// then come the registry, the updater's unit and the desktop entries; when one of them fails the
// old tree comes back. The member's settings (the registry) and logs are not touched: a payload
// that carries anything by the name of a member's folder (Log) is refused.
class Installer {
public:
    Installer(const SetupImage& image, InstallLayout layout, bool mayExchange = true);

    // An installed suite of another publisher is refused unless this is set (/ReplacePublisher):
    // its updates would refuse this one's programs, and a member may not know it changes hands.
    void setReplacePublisher(bool replace) { m_replacePublisher = replace; }

    SetupOutcome install(const SetupProgress& progress = {});

    // After a successful install: the installed agent's file version.
    const QString& installedVersion() const { return m_version; }
    // Whether an agent was running and had to end for the switch.
    bool endedAgent() const { return m_endedAgent; }
    // After a successful install: the folders the registry names for logs and downloads.
    const InstalledFolders& folders() const { return m_folders; }

private:
    SetupOutcome checkPublisher() const;
    SetupOutcome unpackAndCheck(const SetupProgress& progress);
    SetupOutcome copySetupProgram();
    SetupOutcome checkTree();
    SetupOutcome registerInstallation(const QStringList& previousShared);
    void undoRegistration(bool hadOld);

    const SetupImage& m_image;
    InstallLayout m_layout;
    bool m_mayExchange;
    bool m_replacePublisher = false;
    QString m_version;
    bool m_endedAgent = false;
    bool m_keyExisted = false;
    InstalledFolders m_folders;
};

}  // namespace setup
