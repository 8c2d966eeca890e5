#pragma once

#include <QMetaObject>
#include <unordered_map>

#include "support/Singleton.h"

class QWidget;

namespace Ux {

class CSubclassWnd;

// The process's subclass chains: each subclassed window and the subclasser attached to it
// last. Entries go when their chain empties. User-interface thread only.
class CSubclassWndMap : public CSingleton<CSubclassWndMap> {
    friend class CSingleton<CSubclassWndMap>;

public:
    ~CSubclassWndMap() override;

    CSubclassWnd* Lookup(const QWidget* window) const;
    int GetCount() const { return static_cast<int>(m_heads.size()); }

private:
    friend class CSubclassWnd;
    friend class SubclassFilter;

    CSubclassWndMap() = default;
    void SetHead(QWidget* window, CSubclassWnd* head);
    void Remove(const QWidget* window);
    // Detaches every subclasser of a window, head first.
    void DetachAll(const QWidget* window);

    struct Entry {
        CSubclassWnd* head = nullptr;
        QMetaObject::Connection destroyed;
    };
    std::unordered_map<const QWidget*, Entry> m_heads;
};

}  // namespace Ux
