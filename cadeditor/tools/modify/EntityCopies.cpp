#include "cadeditor/tools/modify/EntityCopies.h"

#include "cadeditor/document/Dimensions.h"
#include "cadeditor/document/NewRecord.h"
#include "cadeditor/geometry/EntityTransform.h"

namespace cad {

namespace {

bool validBlock(const Document& document, int block) {
    return block >= 0 && block < static_cast<int>(document.blocks().size());
}

EntityList copiedEntities(const EntityList& entities, const std::optional<Affine>& m) {
    EntityList out;
    if (m) {
        out = transformedEntities(entities, *m);
    } else {
        for (const auto& e : entities)
            out.push_back(e->clone());
    }
    return out;
}

// A table's anonymous picture block for its copy: the same base, copies of its entities.
std::unique_ptr<Block> tableBlock(const Block& source, const QString& name, EntityList entities) {
    auto block = std::make_unique<Block>();
    block->name = name;
    block->base = source.base;
    block->flags = source.flags;
    for (auto& e : entities)
        makeNewRecord(*e);
    block->entities = std::move(entities);
    return block;
}

}  // namespace

void putTransformed(DrawingEdit& edit, const Entity& entity, const Affine& m, bool copy) {
    std::unique_ptr<Entity> moved = transformEntity(entity, m);
    if (!moved)
        return;  // a kind whose geometry the document does not hold stays as it is
    Document& document = edit.document();
    if (copy)
        makeNewRecord(*moved);
    if (auto* dimension = entityCast<DimensionEntity>(moved.get())) {
        const int block = dimension->block;
        if (validBlock(document, block)) {
            EntityList picture = transformedEntities(document.block(block).entities, m);
            if (copy) {
                for (auto& e : picture)
                    makeNewRecord(*e);
                dimension->block = edit.addBlock(
                    dimensionBlock(edit.unusedBlockName(QStringLiteral("*D")), std::move(picture)));
            } else {
                edit.setBlockEntities(block, std::move(picture));
            }
        }
    }
    if (auto* table = entityCast<TableEntity>(moved.get())) {
        const int block = table->block;
        if (validBlock(document, block)) {
            // The block is placed at the table's corner along its direction: only a scale is
            // left for its entities.
            const Block& source = document.block(block);
            const std::optional<Affine> picture = tablePictureMap(m, source.base);
            if (copy) {
                table->block =
                    edit.addBlock(tableBlock(source, edit.unusedBlockName(QStringLiteral("*T")),
                                             copiedEntities(source.entities, picture)));
                // Its record handle named the original's block; the name (2) names the new one.
                if (table->residue)
                    table->residue->removeIf([](const RawGroup& g) { return g.code == 343; });
            } else if (picture) {
                edit.setBlockEntities(block, transformedEntities(source.entities, *picture));
            }
        }
    }
    if (copy)
        edit.add(std::move(moved));
    else
        edit.replace(std::move(moved));
}

}  // namespace cad
