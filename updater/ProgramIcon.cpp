#include "updater/ProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap PaintIcon(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 48.0, size / 48.0);

    QLinearGradient blue(0, 0, 0, 48);
    blue.setColorAt(0, QColor(29, 161, 254));
    blue.setColorAt(1, QColor(15, 119, 215));
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawRoundedRect(QRectF(2, 2, 44, 44), 9, 9);

    // An arrow down onto a tray.
    QPainterPath arrow;
    arrow.moveTo(20, 9);
    arrow.lineTo(28, 9);
    arrow.lineTo(28, 23);
    arrow.lineTo(35, 23);
    arrow.lineTo(24, 34);
    arrow.lineTo(13, 23);
    arrow.lineTo(20, 23);
    arrow.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
    painter.drawRoundedRect(QRectF(11, 36, 26, 4), 2, 2);
    return picture;
}

}  // namespace

QIcon LoadProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64})
        icon.addPixmap(PaintIcon(size));
    return icon;
}
