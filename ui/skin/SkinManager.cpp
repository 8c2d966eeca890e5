#include "ui/skin/SkinManager.h"

#include <QCoreApplication>
#include <QWidget>

#include "support/Helpers.h"
#include "ui/frame/SkinWnd.h"
#include "ui/skin/SkinFile.h"
#include "ui/wnd/MessageEvent.h"
#include "ui/wnd/Wnd.h"

namespace Ux {

// The manager's hook: it sees the messages of this thread's windows before they do, and
// never keeps one from them.
class SkinHook : public QObject {
public:
    SkinHook(CSkinManager* manager, QObject* application)
        : QObject(application), m_manager(manager) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const MessageEvent* message = MessageEvent::From(event);
        if (!message || !watched->isWidgetType())
            return false;
        if (message->message == WM_INITDIALOG)
            m_manager->AttachSkin(static_cast<QWidget*>(watched));
        else if (message->message == WM_DESTROY)
            m_manager->DetachSkin(static_cast<QWidget*>(watched));
        return false;
    }

private:
    CSkinManager* m_manager;
};

CSkinManager::CSkinManager() : CSkinManager(GetFolderOf(GetModulePath())) {}

CSkinManager::CSkinManager(const QString& programFolder) : m_programFolder(programFolder) {
    // Only the thread that owns the application has a hook; dialogs elsewhere stay unskinned.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        m_hook = new SkinHook(this, application);
        application->installEventFilter(m_hook);
    }
}

CSkinManager::~CSkinManager() {
    for (auto& [window, frame] : m_frames)
        frame->Subclass(nullptr);
    m_frames.clear();
    delete m_hook.data();
}

QString CSkinManager::GetSkinFolder() const {
    return QStringLiteral("%1/Skin/%2").arg(m_programFolder, m_skinName);
}

QString CSkinManager::GetSkinFile() const {
    return GetSkinFolder() + QStringLiteral("/Default.xml");
}

CSkinWnd* CSkinManager::GetFrame(const QWidget* window) const {
    const auto found = m_frames.find(window);
    return found == m_frames.end() ? nullptr : found->second.get();
}

void CSkinManager::AttachSkin(QWidget* window) {
    CWnd* target = CWnd::FromWidget(window);
    if (!target)
        return;
    SkinFile file;
    if (!file.Load(GetSkinFile()))
        return;
    // One frame per window: the first Target that names its class.
    const SkinFile::WindowMatch match = file.FindWindow(target->GetClassName(260));
    if (!match.target || m_frames.count(window))
        return;
    auto frame = std::make_unique<CSkinWnd>(GetSkinFile(), GetSkinFolder());
    frame->AttachWindow(target);
    frame->LoadParts();
    if (SkinFile::Has(match.target, "BkColor"))
        frame->SetBackground(SkinFile::Colour(match.target->Attribute("BkColor")));
    if (SkinFile::Has(match.target, "Width"))
        frame->SetPendingWidth(SkinFile::Extent(match.target, "Width"));
    if (SkinFile::Has(match.target, "Height"))
        frame->SetPendingHeight(SkinFile::Extent(match.target, "Height"));
    m_frames.emplace(window, std::move(frame));
}

void CSkinManager::DetachSkin(QWidget* window) {
    const auto found = m_frames.find(window);
    if (found == m_frames.end())
        return;
    found->second->Subclass(nullptr);
    m_frames.erase(found);
}

}  // namespace Ux
