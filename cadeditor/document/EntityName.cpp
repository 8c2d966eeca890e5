/*
 * Picks an entity's name, testing first the two kinds whose type alone does not settle it: rays
 * and undrawn kinds.
 */
#include "cadeditor/document/EntityName.h"

namespace cad {

QString entityName(const Entity& entity) {
    if (const auto* xline = entityCast<XLineEntity>(&entity); xline && xline->ray)
        return QStringLiteral("RAY");
    if (const auto* other = entityCast<OtherEntity>(&entity))
        return QString::fromStdString(other->typeName);
    return QString::fromLatin1(entityTypeName(entity.type()));
}

}  // namespace cad
