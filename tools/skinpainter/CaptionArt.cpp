/*
 * Draws white ornaments around a given centre with the caller's painter. Pen and brush are
 * restored afterwards, while antialiasing is left for the caller to switch on.
 */
#include "tools/skinpainter/CaptionArt.h"

#include <QPainter>
#include <QPainterPath>

#include "tools/skinpainter/SkinPalette.h"

void paintMark(QPainter& painter, const QPointF& centre) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, 8.5, 8.5);
    QPainterPath wave;
    wave.moveTo(centre + QPointF(-4.6, 3.2));
    // y grows downwards, so the points at -3.0 are the two peaks and 1.6 is the dip between them.
    wave.lineTo(centre + QPointF(-2.4, -3.0));
    wave.lineTo(centre + QPointF(0, 1.6));
    wave.lineTo(centre + QPointF(2.4, -3.0));
    wave.lineTo(centre + QPointF(4.6, 3.2));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette::kPrimary, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(wave);
    painter.restore();
}

void paintRings(QPainter& painter, const QPointF& centre, qreal firstRadius, qreal step) {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (int ring = 0; ring < 4; ++ring) {
        // Alpha falls 26, 21, 16, 11 from the innermost ring outwards; a seventh ring would make
        // it negative.
        painter.setPen(QPen(QColor(255, 255, 255, 26 - ring * 5), 1.4));
        const qreal radius = firstRadius + ring * step;
        painter.drawEllipse(centre, radius, radius);
    }
    painter.restore();
}
