#pragma once

#include <QPointF>

class QPainter;

// What the skin's blue captions carry.

// The product's mark: an M drawn as one blue wave on a white disc.
void paintMark(QPainter& painter, const QPointF& centre);
// Four faint white rings about a centre, the outer ones wider apart.
void paintRings(QPainter& painter, const QPointF& centre, qreal firstRadius, qreal step);
