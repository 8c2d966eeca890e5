#pragma once

#include <unordered_set>
#include <vector>

#include <QObject>

namespace cad {

// The selected entities of the model space, by id.
class Selection : public QObject {
    Q_OBJECT
public:
    const std::unordered_set<uint32_t>& ids() const { return m_ids; }
    size_t count() const { return m_ids.size(); }
    bool contains(uint32_t id) const { return m_ids.count(id) != 0; }
    std::vector<uint32_t> sortedIds() const;

    void set(const std::vector<uint32_t>& ids);
    void add(const std::vector<uint32_t>& ids);
    void toggle(uint32_t id);
    void remove(const std::vector<uint32_t>& ids);  // quietly drops ids that are not selected
    void clear();

signals:
    void changed(int count);

private:
    std::unordered_set<uint32_t> m_ids;
};

}  // namespace cad
