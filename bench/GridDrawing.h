#pragma once

#include <QString>

// A generated drawing for the benchmarks: `count` entities in cells of 10 units on a square
// grid, their kind cycling through lines, circles, arcs, closed polylines, texts and inserts
// of a small block, on two layers.
void writeGridDrawing(const QString& path, long count);
