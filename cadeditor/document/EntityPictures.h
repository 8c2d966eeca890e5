#pragma once

// What the annotation kinds draw, as entities of the simple kinds in world coordinates: a
// LEADER's path and arrowhead, a MULTILEADER's lines, landings, arrowheads and content, a
// 3DFACE's visible edges, an MLINE's elements in its style's colours and line types, an
// ACAD_TABLE's block (placed like an insert) or its grid and cell texts, a TOLERANCE's frames
// and texts. Like a dimension's block, the picture is what the renderer, picking and snaps work
// on, so each of those knows the kind once.
//
// Parts are on layer 0 and take the colour, line type and weight of the entity (BYBLOCK)
// unless the kind gives them their own; their bounds are set.

#include "cadeditor/document/Entities.h"

namespace cad {

class Document;

// Whether the kind is drawn through its picture.
bool hasPicture(EntityType type);

// Empty for kinds without a picture, and for an entity too damaged to show anything. Snaps
// leave the arrowheads out: their corners are no points of the drawing.
EntityList entityPicture(const Document& document, const Entity& entity, bool arrowheads = true);

// A GD&T text as readable characters: the gdt font's letters inside "{\Fgdt;...}" become the
// symbols they stand for (j the position symbol, n the diameter, ...).
QString gdtSymbols(const QString& text);

}  // namespace cad
