#pragma once

// The dimension style values that leaders and tolerances are drawn with, read from what the
// file kept: the DIMSTYLE table's entries (raw in the document's file records), the entity's
// own overrides (the ACAD XDATA list "DSTYLE" in its residue) on top, and the header's $DIM*
// variables where the drawing has no entry of that name.

#include <QString>

#include "cadeditor/document/Dimensions.h"
#include "cadeditor/document/RawGroups.h"

namespace cad {

class Document;

// DIMSCALE 0 (scaled to the layout's viewport) counts as 1: the model space has no such scale.
DimensionStyle dimensionStyleNamed(const Document& document, const QString& name,
                                   const RawGroups* overrides = nullptr);

// The values of one DIMSTYLE record's groups (or of an override list) over a style.
void applyDimensionGroup(DimensionStyle& style, int code, double real, uint64_t handle);

}  // namespace cad
