#include "cadeditor/tools/modify/EntityCopies.h"

#include "cadeditor/document/Dimensions.h"
#include "cadeditor/geometry/EntityTransform.h"

namespace cad {

void putTransformed(DrawingEdit& edit, const Entity& entity, const Affine& m, bool copy) {
    std::unique_ptr<Entity> moved = transformEntity(entity, m);
    Document& document = edit.document();
    if (auto* dimension = entityCast<DimensionEntity>(moved.get())) {
        const int block = dimension->block;
        if (block >= 0 && block < static_cast<int>(document.blocks().size())) {
            EntityList picture = transformedEntities(document.block(block).entities, m);
            if (copy)
                dimension->block = edit.addBlock(
                    dimensionBlock(edit.unusedBlockName(QStringLiteral("*D")), std::move(picture)));
            else
                edit.setBlockEntities(block, std::move(picture));
        }
    }
    if (copy)
        edit.add(std::move(moved));
    else
        edit.replace(std::move(moved));
}

}  // namespace cad
