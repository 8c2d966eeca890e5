#pragma once

#include <QPointF>

class QPainter;

// The product's mark on a caption: an M drawn as one blue wave on a white disc.
void paintMark(QPainter& painter, const QPointF& centre);
