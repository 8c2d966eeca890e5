#pragma once

#include "cadeditor/document/Entities.h"

namespace cad {

// A copy of an entity (copied, pasted, exploded out of a block) is a new record of the file:
// no handle until it is saved, and none of the original's extension dictionary or reactors
// (the 102 groups "{ACAD_XDICTIONARY" and "{ACAD_REACTORS"), which point at objects that
// belong to the original alone. Its attributes and vertices are new records too.
void makeNewRecord(Entity& copy);

// The same for groups kept on their own.
void dropOwnership(RawGroups& groups);

}  // namespace cad
