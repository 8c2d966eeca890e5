/*
 * Copies the skin's two files from the resources into a temporary folder and starts a skin manager
 * on it; when a step fails, the constructor returns early and isReady() stays false.
 */
#include "setup/window/SetupSkin.h"

#include <QDir>
#include <QFile>

#include "ui/skin/SkinManager.h"

static void registerSkinResources() {
    Q_INIT_RESOURCE(setup);
}

namespace setup {

namespace {

// A skin manager whose program folder is the one the resources were laid out in.
class FolderSkinManager : public Ux::CSkinManager {
public:
    explicit FolderSkinManager(const QString& folder) : CSkinManager(folder) {
        SetSkinName(QStringLiteral("Default"));
    }
};

}  // namespace

SetupSkin::SetupSkin() {
    registerSkinResources();
    if (!m_folder.isValid())
        return;
    const QString skin = m_folder.path() + QStringLiteral("/Skin/Default");
    if (!QDir().mkpath(skin))
        return;
    for (const char* name : {"Default.xml", "Frame.png"}) {
        const QString target = skin + u'/' + QString::fromLatin1(name);
        if (!QFile::copy(QStringLiteral(":/setup/skin/") + QString::fromLatin1(name), target))
            return;
    }
    m_manager = std::make_unique<FolderSkinManager>(m_folder.path());
}

// Defined here, where the manager's type is complete; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
SetupSkin::~SetupSkin() = default;

}  // namespace setup
