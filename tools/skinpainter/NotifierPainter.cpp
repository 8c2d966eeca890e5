#include "tools/skinpainter/NotifierPainter.h"

#include <QLinearGradient>
#include <QPainter>

#include "tools/skinpainter/CaptionArt.h"
#include "tools/skinpainter/SkinPalette.h"

namespace {

using namespace palette;

constexpr int kCaption = 30;
const QColor kRule(0xE4, 0xE9, 0xF2);

}  // namespace

QImage NotifierPainter::paint() const {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBody);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient caption(0, 0, 0, kCaption);
    caption.setColorAt(0, kCaptionTop);
    caption.setColorAt(1, kCaptionBottom);
    painter.fillRect(QRect(0, 0, kWidth, kCaption), caption);
    painter.fillRect(QRect(1, 1, kWidth - 2, 1), kCaptionHighlight);
    painter.fillRect(QRect(0, kCaption - 1, kWidth, 1), kCaptionOutline);

    // The login caption's rings, left of the close button.
    painter.save();
    painter.setClipRect(QRect(0, 2, kWidth, kCaption - 3));
    paintRings(painter, QPointF(kWidth - 64, kCaption + 6), 16, 12);
    painter.restore();

    paintMark(painter, QPointF(17, kCaption / 2.0));
    QFont name(QStringLiteral("NanumGothic"));
    name.setPixelSize(12);
    name.setWeight(QFont::Bold);
    painter.setFont(name);
    painter.setPen(Qt::white);
    painter.drawText(QRect(32, 0, 120, kCaption), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("미르온"));

    const QPointF cross = QRectF(closeButton()).center();
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(cross + QPointF(-4.5, -4.5), cross + QPointF(4.5, 4.5));
    painter.drawLine(cross + QPointF(4.5, -4.5), cross + QPointF(-4.5, 4.5));

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(title().left(), title().bottom() + 4, title().width(), 1), kRule);
    // The body's outline; the caption's edge is its darker blue.
    painter.setPen(kBodyOutline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, kCaption, kWidth - 1, kHeight - kCaption - 1));
    painter.setPen(kCaptionOutline);
    painter.drawLine(0, 0, kWidth - 1, 0);
    painter.drawLine(0, 0, 0, kCaption - 1);
    painter.drawLine(kWidth - 1, 0, kWidth - 1, kCaption - 1);
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}
