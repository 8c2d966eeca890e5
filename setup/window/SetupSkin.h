#pragma once

#include <QTemporaryDir>
#include <memory>

namespace Ux {
class CSkinManager;
}

namespace setup {

// The default skin's frame for the setup program's windows. The setup program runs from
// wherever it was downloaded, with no skin beside it, so it carries the skin file and the frame
// picture as resources, lays them out in a folder of its own for as long as it runs, and
// watches its dialogs through a skin manager of that folder. Without a folder the windows keep
// the window manager's frame.
class SetupSkin {
public:
    SetupSkin();
    ~SetupSkin();
    SetupSkin(const SetupSkin&) = delete;
    SetupSkin& operator=(const SetupSkin&) = delete;

    bool isReady() const { return m_manager != nullptr; }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<Ux::CSkinManager> m_manager;
};

}  // namespace setup
