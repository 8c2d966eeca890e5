#pragma once

// Trimming, extending, breaking and filleting of lines, arcs, circles and polylines. Each
// takes the entity as it is and gives what takes its place; the first result keeps the
// entity's id (it is the entity, shortened), the others are new. When nothing can be done,
// `why` says so for the member.

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "cadeditor/document/Entities.h"
#include "cadeditor/geometry/Pieces.h"

namespace cad {

// Whether the tools below work on the entity.
bool isCuttable(const Entity& entity);

// The entity without the part around `pick` that the edges bound; empty when nothing of it
// is left.
std::optional<EntityList> trimEntity(const Entity& target, Point2 pick,
                                     const std::vector<Piece>& edges, QString* why);

// The entity with its end nearer `pick` carried on to the first edge it meets.
std::unique_ptr<Entity> extendEntity(const Entity& target, Point2 pick,
                                     const std::vector<Piece>& edges, QString* why);

// The entity without the part between two points on it (a closed one from the first to the
// second, counter-clockwise); the same point twice splits it there.
std::optional<EntityList> breakEntity(const Entity& target, Point2 first, Point2 second,
                                      QString* why);

// Two lines or arcs joined by an arc of the radius tangent to both (radius 0: made to meet),
// each shortened or lengthened to where the arc touches it; the sides kept are those picked.
struct FilletResult {
    std::unique_ptr<Entity> first;
    std::unique_ptr<Entity> second;
    std::unique_ptr<Entity> arc;  // none for radius 0
};
std::optional<FilletResult> filletEntities(const Entity& first, Point2 pickFirst,
                                           const Entity& second, Point2 pickSecond, double radius,
                                           QString* why);

}  // namespace cad
