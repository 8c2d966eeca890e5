/*
 * Cuts a copied entity loose from the record it was copied from. makeNewRecord zeroes the handle,
 * filters the leftover groups through dropOwnership, and then goes by type into what the entity
 * carries along: attributes, vertices, sequence ends, and the reactor handles of images and
 * wipeouts. Geometry and the other leftover groups stay as copied.
 */
#include "cadeditor/document/NewRecord.h"

namespace cad {

namespace {

void makeNewRecord(SubRecord& record) {
    record.handle = 0;
    if (record.residue)
        dropOwnership(*record.residue);
}

}  // namespace

void dropOwnership(RawGroups& groups) {
    // Kept outside the predicate and captured by reference: the groups are judged one after
    // another in file order, and copies of the predicate share this one state.
    bool dropping = false;
    groups.removeIf([&](const RawGroup& g) {
        if (g.code == 102 && g.kind == RawGroup::Text) {
            const std::string_view text = groups.text(g);
            if (!dropping && (text == "{ACAD_XDICTIONARY" || text == "{ACAD_REACTORS")) {
                dropping = true;
                return true;
            }
            // A closing brace met while nothing is being dropped belongs to some other 102 group
            // and stays.
            if (dropping && text == "}") {
                dropping = false;
                return true;
            }
        }
        return dropping;
    });
}

void makeNewRecord(Entity& copy) {
    copy.handle = 0;
    if (copy.residue)
        dropOwnership(*copy.residue);
    switch (copy.type()) {
        case EntityType::Insert: {
            auto& e = static_cast<InsertEntity&>(copy);
            if (e.attributes) {
                // Attributes are entities with leftovers of their own, so each goes through the
                // whole function again; empty pointers are skipped.
                for (CopyPtr<TextEntity>& attribute : e.attributes->list)
                    if (attribute)
                        makeNewRecord(*attribute);
                makeNewRecord(e.attributes->sequenceEnd);
            }
            break;
        }
        case EntityType::Polyline: {
            auto& e = static_cast<PolylineEntity&>(copy);
            if (e.records) {
                for (SubRecord& vertex : e.records->vertices)
                    makeNewRecord(vertex);
                makeNewRecord(e.records->sequenceEnd);
            }
            break;
        }
        case EntityType::Image:
            // Its definition is shared; the reactor that ties the definition to it is not.
            static_cast<ImageEntity&>(copy).reactor = 0;
            break;
        case EntityType::Wipeout:
            static_cast<WipeoutEntity&>(copy).reactor = 0;
            break;
        case EntityType::Line:
        case EntityType::Point:
        case EntityType::Circle:
        case EntityType::Arc:
        case EntityType::Ellipse:
        case EntityType::Spline:
        case EntityType::Text:
        case EntityType::MText:
        case EntityType::Hatch:
        case EntityType::Solid:
        case EntityType::Dimension:
        case EntityType::Viewport:
        case EntityType::Face:
        case EntityType::XLine:
        case EntityType::Leader:
        case EntityType::MultiLeader:
        case EntityType::MLine:
        case EntityType::Table:
        case EntityType::Tolerance:
        case EntityType::Other:
            break;
    }
}

}  // namespace cad
