#pragma once

#include <QBrush>
#include <QColor>
#include <QPainterPath>

#include "cadeditor/document/Entities.h"

namespace cad {

// The brush a gradient hatch fills its boundary with, in world coordinates. The gradient lies
// across the boundary's extent turned by the gradient's angle; its kind says how the colours
// run (the second is the light one):
//   LINEAR          first to second along the angle
//   CYLINDER        first at both sides, second along the middle (INVCYLINDER the other way)
//   SPHERICAL       second at the middle, first at the corners (INVSPHERICAL the other way)
//   HEMISPHERICAL   second at the middle of the bottom edge, first away from it (INV...)
//   CURVED          second along the bottom edge, first towards the top, on a curve (INV...)
// A shift of 1 moves the middle a quarter of the extent back along the angle and up across it,
// as the light of a gradient that is not centred comes from the upper left.
QBrush gradientBrush(const HatchGradient& gradient, const QPainterPath& boundary,
                     const QColor& first, const QColor& second);

// A one-colour gradient's second colour: the colour shaded towards black (tint 0) or tinted
// towards white (tint 1), itself at 0.5.
QColor tintedColor(const QColor& color, double tint);

}  // namespace cad
