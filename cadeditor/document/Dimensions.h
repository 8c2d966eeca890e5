#pragma once

// The dimensions the Dimension tool makes, as DXF keeps them: the DIMENSION entity with its
// definition points, and its picture (extension and dimension lines, arrowheads, the
// measurement text) in an anonymous block "*Dn" that every reader can draw.

#include <memory>

#include "cadeditor/document/Entities.h"
#include "cadeditor/document/Tables.h"

namespace cad {

// The drawing's dimension style "Standard" as the writer declares it, times a scale.
struct DimensionStyle {
    double scale = 1.0;
    double arrowSize = 2.5;
    double extensionBeyond = 0.625;  // DIMEXE
    double extensionOffset = 0.625;  // DIMEXO
    double textGap = 0.625;          // DIMGAP
    double textHeight = 2.5;         // DIMTXT
    int textAbove = 1;               // DIMTAD: 0 centred on the line, otherwise above it
    uint64_t leaderArrow = 0;        // DIMLDRBLK: its block record, 0 the closed filled arrow
};

// Horizontal, vertical or turned by angle: measured along that direction, the dimension line
// through location.
DimensionEntity linearDimension(Point2 first, Point2 second, Point2 location, double angleDeg);
// Measured along the line from first to second.
DimensionEntity alignedDimension(Point2 first, Point2 second, Point2 location);
// From the centre to the curve, towards location.
DimensionEntity radiusDimension(Point2 center, double radius, Point2 location);

double dimensionMeasurement(const DimensionEntity& dimension);
// "12.5", "100": two decimals at most, as the style writes them.
QString measurementText(const DimensionEntity& dimension);

// The picture of a linear, aligned or radius dimension, on layer 0 in the colour BYBLOCK.
EntityList dimensionPicture(const DimensionEntity& dimension, const DimensionStyle& style);

// The anonymous block for a picture, named as the drawing has no block yet.
std::unique_ptr<Block> dimensionBlock(const QString& name, EntityList picture);

}  // namespace cad
