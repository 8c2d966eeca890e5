#pragma once

#include <QPointer>
#include <QString>
#include <map>
#include <memory>

#include "support/Singleton.h"

class QObject;
class QWidget;

namespace Ux {

class CSkinWnd;

// Gives every dialog whose window class the skin names a skinned frame. It watches the
// user-interface thread through an application-wide filter (the hook): a dialog's
// WM_INITDIALOG attaches a frame, its WM_DESTROY detaches it. The skin lives in the folder
// Skin/<name> below the program's folder; its file, Default.xml, is read afresh for every
// dialog, so a skin edited while the program runs shows in the next dialog.
class CSkinManager : public CSingleton<CSkinManager> {
    friend class CSingleton<CSkinManager>;

public:
    ~CSkinManager() override;

    void SetSkinName(const QString& name) { m_skinName = name; }
    QString GetSkinFolder() const;
    QString GetSkinFile() const;

    // The frames that skin windows now.
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    CSkinWnd* GetFrame(const QWidget* window) const;

protected:
    // The folder of the running program.
    CSkinManager();
    explicit CSkinManager(const QString& programFolder);

    void AttachSkin(QWidget* window);
    void DetachSkin(QWidget* window);

private:
    friend class SkinHook;

    QString m_programFolder;
    QString m_skinName;
    QPointer<QObject> m_hook;
    std::map<const QWidget*, std::unique_ptr<CSkinWnd>> m_frames;
};

}  // namespace Ux
