#pragma once

#include <string>

#include "cadeditor/formats/dxf/DxfGroup.h"

namespace cad::test {

// A group source written out as ASCII DXF text, for an independent reader (ezdxf) to read.
std::string dxfText(dxf::GroupSource& groups);

}  // namespace cad::test
