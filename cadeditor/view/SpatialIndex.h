#pragma once

#include <memory>
#include <vector>

#include "cadeditor/document/Entities.h"

namespace cad {

// Entity bounds in an R-tree (Boost.Geometry), so a frame or a pick touches only the entities
// near it. Values are entity pointers; an entity must be removed before its bounds change.
// Endless lines (XLINE, RAY) have no bounds: they are kept beside the tree, and a query gives
// those that cross its box. Entities that are never drawn (invisible) are not indexed.
class SpatialIndex {
public:
    SpatialIndex();
    ~SpatialIndex();

    void rebuild(const EntityList& entities);  // bulk-loaded
    void insert(Entity* entity);
    void remove(Entity* entity);
    void clear();
    size_t size() const;

    std::vector<Entity*> query(const Box& box) const;
    const std::vector<Entity*>& endless() const { return m_endless; }

private:
    struct Tree;
    std::unique_ptr<Tree> m_tree;
    std::vector<Entity*> m_endless;
};

}  // namespace cad
