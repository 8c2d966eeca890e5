#include "ui/wnd/WndClass.h"

#include <map>
#include <mutex>

namespace Ux {

namespace {

class ClassTable {
public:
    ClassTable() {
        for (const QString& name :
             {kDialogClassName, QStringLiteral("Button"), QStringLiteral("Edit"),
              QStringLiteral("Static"), QStringLiteral("msctls_progress32")})
            m_classes.emplace(name.toCaseFolded(), WNDCLASS{name, QString(), 0});
    }

    bool Add(const WNDCLASS& windowClass) {
        if (windowClass.lpszClassName.isEmpty())
            return false;
        std::lock_guard lock(m_mutex);
        return m_classes.emplace(windowClass.lpszClassName.toCaseFolded(), windowClass).second;
    }
    bool Find(const QString& name, WNDCLASS* windowClass) const {
        std::lock_guard lock(m_mutex);
        const auto found = m_classes.find(name.toCaseFolded());
        if (found == m_classes.end())
            return false;
        if (windowClass)
            *windowClass = found->second;
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::map<QString, WNDCLASS> m_classes;
};

ClassTable& Classes() {
    static ClassTable table;
    return table;
}

}  // namespace

bool RegisterClass(const WNDCLASS& windowClass) {
    return Classes().Add(windowClass);
}

bool GetClassInfo(const QString& name, WNDCLASS* windowClass) {
    return Classes().Find(name, windowClass);
}

bool RegisterDialogClass(const QString& name) {
    WNDCLASS windowClass;
    GetClassInfo(kDialogClassName, &windowClass);
    windowClass.lpszClassName = name;
    return RegisterClass(windowClass);
}

}  // namespace Ux
