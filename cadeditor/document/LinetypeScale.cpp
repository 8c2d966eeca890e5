#include "cadeditor/document/LinetypeScale.h"

#include <cmath>

namespace cad {

namespace {

// The entity's common groups come first in a record: before its first subclass marker (R12)
// or within AcDbEntity, the first subclass.
constexpr int kEntitySubclass = 1;
constexpr int kScaleCode = 48;

const RawGroup* scaleGroup(const RawGroups* groups, size_t* at = nullptr) {
    if (!groups)
        return nullptr;
    for (size_t i = 0; i < groups->size(); ++i) {
        const RawGroup& g = (*groups)[i];
        if (g.code == kScaleCode && g.kind == RawGroup::Real && g.subclass <= kEntitySubclass &&
            g.anchorCode != RawGroup::kRecordEnd) {
            if (at)
                *at = i;
            return &g;
        }
    }
    return nullptr;
}

}  // namespace

double entityLinetypeScale(const Entity& entity) {
    const RawGroup* g = scaleGroup(entity.residue.get());
    return g && g->real > 0 && std::isfinite(g->real) ? g->real : 1.0;
}

void setEntityLinetypeScale(Entity& entity, double scale) {
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    size_t at = 0;
    if (scaleGroup(entity.residue.get(), &at)) {
        entity.residue->setReal(at, scale);
        return;
    }
    if (scale == 1.0)
        return;
    // Behind the layer, where the common groups are written.
    RawGroup& g = entity.residue.ensure().addReal(kScaleCode, scale);
    g.subclass = kEntitySubclass;
    g.anchorCode = 8;
    g.anchorCount = 0;
}

}  // namespace cad
