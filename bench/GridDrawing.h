#pragma once

#include <QString>

// A generated drawing for the benchmarks: `count` entities in cells of 10 units on a square
// grid, their kind cycling through lines, circles, arcs, closed polylines, texts and inserts
// of a small block, on two layers; the plain one's walls layer (its lines and polylines) is
// dashed.
enum class GridStyle {
    Plain,  // the groups the kinds need, no handles
    Ezdxf,  // as ezdxf writes R2010: handles, owners, subclass markers, z coordinates
};
void writeGridDrawing(const QString& path, long count, GridStyle style = GridStyle::Plain);
