#pragma once

#include <QString>

#include "cadeditor/document/Entities.h"

namespace cad {

// The entity's DXF name as the member knows it from the file: "RAY" for a ray, the kept
// kind's own name ("3DSOLID", "REGION") where the document does not draw it, otherwise its
// kind's name.
QString entityName(const Entity& entity);

}  // namespace cad
