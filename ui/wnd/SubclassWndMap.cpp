#include "ui/wnd/SubclassWndMap.h"

#include <QWidget>

#include "ui/wnd/SubclassWnd.h"

namespace Ux {

CSubclassWndMap::~CSubclassWndMap() {
    for (auto& [window, entry] : m_heads)
        QObject::disconnect(entry.destroyed);
}

CSubclassWnd* CSubclassWndMap::Lookup(const QWidget* window) const {
    const auto found = m_heads.find(window);
    return found == m_heads.end() ? nullptr : found->second.head;
}

void CSubclassWndMap::SetHead(QWidget* window, CSubclassWnd* head) {
    auto [entry, added] = m_heads.try_emplace(window);
    entry->second.head = head;
    if (added)
        entry->second.destroyed =
            QObject::connect(window, &QObject::destroyed, [this, window] { DetachAll(window); });
}

void CSubclassWndMap::Remove(const QWidget* window) {
    const auto found = m_heads.find(window);
    if (found == m_heads.end())
        return;
    QObject::disconnect(found->second.destroyed);
    m_heads.erase(found);
}

void CSubclassWndMap::DetachAll(const QWidget* window) {
    while (CSubclassWnd* head = Lookup(window))
        head->Subclass(nullptr);
}

}  // namespace Ux
