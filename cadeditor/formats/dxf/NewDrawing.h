#pragma once

#include <string_view>

namespace cad::dxf {

// The DXF text of an empty drawing (AutoCAD 2000), which a drawing made here takes its file's
// records from when it is first saved.
std::string_view newDrawingDxf();

}  // namespace cad::dxf
