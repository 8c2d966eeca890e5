#include "ui/wnd/DialogGroup.h"

#include <QWidget>
#include <algorithm>
#include <vector>

#include "ui/wnd/Wnd.h"

namespace Ux {

namespace {

bool StartsGroup(const QWidget* control) {
    return GetWindowStyle(control) & WS_GROUP;
}

}  // namespace

QWidget* GetNextDlgGroupItem(QWidget* control, bool previous) {
    QWidget* parent = control ? control->parentWidget() : nullptr;
    if (!parent)
        return nullptr;
    std::vector<QWidget*> siblings;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            siblings.push_back(child);
    const auto at = std::find(siblings.begin(), siblings.end(), control);
    if (at == siblings.end())
        return control;
    const auto index = static_cast<size_t>(at - siblings.begin());
    size_t first = index;
    while (first > 0 && !StartsGroup(siblings[first]))
        --first;
    size_t end = index + 1;
    while (end < siblings.size() && !StartsGroup(siblings[end]))
        ++end;
    const size_t count = end - first;
    for (size_t step = 1; step < count; ++step) {
        const size_t offset =
            previous ? (index - first + count - step) % count : (index - first + step) % count;
        QWidget* candidate = siblings[first + offset];
        if (candidate->isVisibleTo(parent) && candidate->isEnabledTo(parent))
            return candidate;
    }
    return control;
}

}  // namespace Ux
