#include "cadeditor/view/SpatialIndex.h"

#include <cmath>
#include <limits>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include "cadeditor/document/Curves.h"

namespace cad {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

// Single precision keeps the tree small; boxes are rounded outwards, so nothing is missed.
using BoostPoint = bg::model::point<float, 2, bg::cs::cartesian>;
using BoostBox = bg::model::box<BoostPoint>;
using Value = std::pair<BoostBox, Entity*>;

struct SpatialIndex::Tree {
    bgi::rtree<Value, bgi::quadratic<64>> rtree;
};

namespace {

BoostBox toBoost(const Box& b) {
    const CompactBox c = b;
    return BoostBox(BoostPoint(c.minX, c.minY), BoostPoint(c.maxX, c.maxY));
}

bool isEndless(const Entity& e) {
    return e.type() == EntityType::XLine;
}

// Invisible entities are not there to see, pick or snap to.
bool isIndexed(const Entity& e) {
    return e.isDrawable();
}

}  // namespace

SpatialIndex::SpatialIndex() : m_tree(std::make_unique<Tree>()) {}
SpatialIndex::~SpatialIndex() = default;

void SpatialIndex::rebuild(const EntityList& entities) {
    std::vector<Value> values;
    values.reserve(entities.size());
    m_endless.clear();
    for (const auto& e : entities) {
        if (!isIndexed(*e))
            continue;
        if (isEndless(*e))
            m_endless.push_back(e.get());
        else if (!e->bounds.isEmpty())
            values.emplace_back(toBoost(e->bounds), e.get());
    }
    // The range constructor packs the tree, much faster than inserting one by one.
    m_tree->rtree = bgi::rtree<Value, bgi::quadratic<64>>(values.begin(), values.end());
}

void SpatialIndex::insert(Entity* entity) {
    if (!isIndexed(*entity))
        return;
    if (isEndless(*entity))
        m_endless.push_back(entity);
    else if (!entity->bounds.isEmpty())
        m_tree->rtree.insert(Value(toBoost(entity->bounds), entity));
}

void SpatialIndex::remove(Entity* entity) {
    if (!isIndexed(*entity))
        return;
    if (isEndless(*entity))
        std::erase(m_endless, entity);
    else if (!entity->bounds.isEmpty())
        m_tree->rtree.remove(Value(toBoost(entity->bounds), entity));
}

void SpatialIndex::clear() {
    m_tree->rtree.clear();
    m_endless.clear();
}

size_t SpatialIndex::size() const {
    return m_tree->rtree.size() + m_endless.size();
}

std::vector<Entity*> SpatialIndex::query(const Box& box) const {
    std::vector<Entity*> result;
    if (box.isEmpty())
        return result;
    m_tree->rtree.query(
        bgi::intersects(toBoost(box)),
        boost::make_function_output_iterator([&](const Value& v) { result.push_back(v.second); }));
    for (Entity* e : m_endless)
        if (crossesBox(static_cast<const XLineEntity&>(*e), box))
            result.push_back(e);
    return result;
}

}  // namespace cad
