#include "cadeditor/tools/Selection.h"

#include <algorithm>

namespace cad {

std::vector<uint32_t> Selection::sortedIds() const {
    std::vector<uint32_t> ids(m_ids.begin(), m_ids.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

void Selection::set(const std::vector<uint32_t>& ids) {
    m_ids = std::unordered_set<uint32_t>(ids.begin(), ids.end());
    emit changed(static_cast<int>(m_ids.size()));
}

void Selection::add(const std::vector<uint32_t>& ids) {
    m_ids.insert(ids.begin(), ids.end());
    emit changed(static_cast<int>(m_ids.size()));
}

void Selection::toggle(uint32_t id) {
    if (!m_ids.erase(id))
        m_ids.insert(id);
    emit changed(static_cast<int>(m_ids.size()));
}

void Selection::remove(const std::vector<uint32_t>& ids) {
    size_t removed = 0;
    for (uint32_t id : ids)
        removed += m_ids.erase(id);
    if (removed)
        emit changed(static_cast<int>(m_ids.size()));
}

void Selection::clear() {
    const bool had = !m_ids.empty();
    m_ids.clear();
    if (had)
        emit changed(0);
}

}  // namespace cad
