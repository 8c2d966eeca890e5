#include "cadeditor/document/DocumentCommands.h"
#include "cadeditor/document/EntityPictures.h"
#include "cadeditor/document/NewRecord.h"
#include "cadeditor/geometry/EntityTransform.h"
#include "cadeditor/geometry/Pieces.h"
#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

constexpr int kMaxCells = 10000;

// A part shows as its entity showed it: on the entity's layer where it was on layer 0, in its
// colour, line type and weight where it took them from the entity.
std::unique_ptr<Entity> takingOver(std::unique_ptr<Entity> part, const Entity& from) {
    if (part->layer == 0)
        part->layer = from.layer;
    if (part->color.isByBlock())
        part->color = from.color;
    if (part->linetype == Entity::kLinetypeByBlock)
        part->linetype = from.linetype;
    if (part->lineweight == Entity::kLineweightByBlock)
        part->lineweight = from.lineweight;
    return part;
}

// What an entity breaks into: a block's entities in place (each cell of an array), a
// polyline's segments as lines and arcs, a dimension's or an annotation's picture. Empty for
// what does not break up.
EntityList partsOf(const Document& document, const Entity& entity) {
    EntityList parts;
    if (const auto* insert = entityCast<InsertEntity>(&entity)) {
        if (insert->block < 0 || insert->block >= static_cast<int>(document.blocks().size()))
            return parts;
        const Block& block = document.block(insert->block);
        const int columns = std::max(1, insert->columns), rows = std::max(1, insert->rows);
        if (static_cast<long long>(columns) * rows > kMaxCells)
            return parts;
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                for (auto& e : transformedEntities(
                         block.entities, Affine::of(insertTransform(*insert, block, c, r))))
                    parts.push_back(std::move(e));
        return parts;
    }
    if (const auto* dimension = entityCast<DimensionEntity>(&entity)) {
        if (dimension->block < 0 || dimension->block >= static_cast<int>(document.blocks().size()))
            return parts;
        for (const auto& e : document.block(dimension->block).entities)
            parts.push_back(takingOver(e->clone(), entity));
        return parts;
    }
    if (hasPicture(entity.type())) {
        // Leaders, multilines, tables, tolerances and faces break into what they draw; a
        // table's picture block into its entities.
        for (auto& part : entityPicture(document, entity)) {
            if (entity.type() == EntityType::Table && part->type() == EntityType::Insert) {
                for (auto& inner : partsOf(document, *part))
                    parts.push_back(takingOver(std::move(inner), entity));
                continue;
            }
            parts.push_back(takingOver(std::move(part), entity));
        }
        return parts;
    }
    if (const auto* polyline = entityCast<PolylineEntity>(&entity)) {
        for (const Piece& p : polylinePieces(*polyline)) {
            if (p.kind == Piece::Segment) {
                auto line = std::make_unique<LineEntity>();
                line->start = p.a;
                line->end = p.b;
                parts.push_back(std::move(line));
            } else {
                const Piece ccw = p.sweep < 0 ? p.reversed() : p;
                auto arc = std::make_unique<ArcEntity>();
                arc->center = ccw.center;
                arc->radius = ccw.radius;
                arc->startAngle = normalizedAngle(ccw.start) * 180.0 / kPi;
                arc->endAngle = normalizedAngle(ccw.start + ccw.sweep) * 180.0 / kPi;
                parts.push_back(std::move(arc));
            }
            copyProperties(*parts.back(), entity);
        }
    }
    return parts;
}

class ExplodeTool : public InteractiveTool {
public:
    ExplodeTool() : InteractiveTool(QStringLiteral("Explode")) {}

private:
    void begin() override { askObjects(); }

    void onSelection(const std::vector<uint32_t>& ids) override {
        DrawingEdit edit(document());
        int exploded = 0, kept = 0;
        for (uint32_t id : ids) {
            const Entity* e = document().findEntity(id);
            if (!e)
                continue;
            EntityList parts = partsOf(document(), *e);
            if (parts.empty()) {
                ++kept;
                continue;
            }
            edit.remove(id);
            for (auto& part : parts) {
                makeNewRecord(*part);
                part->bounds = CompactBox();
                edit.add(std::move(part));
            }
            ++exploded;
        }
        context().selection.clear();
        commit(edit, QStringLiteral("분해"));
        if (exploded)
            tell(QStringLiteral("객체 %1개를 분해했습니다").arg(exploded));
        if (kept)
            tell(QStringLiteral("분해할 수 없는 객체 %1개는 그대로 두었습니다").arg(kept));
        if (ids.empty())
            tell(QStringLiteral("선택된 객체가 없습니다"));
        done();
    }
};

}  // namespace

std::unique_ptr<Tool> makeExplodeTool() {
    return std::make_unique<ExplodeTool>();
}

}  // namespace cad
