#include "tools/skinpainter/LoginArt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "tools/skinpainter/CaptionArt.h"
#include "tools/skinpainter/SkinPalette.h"

using namespace palette;

namespace loginart {

namespace {

const QColor kNameColour(0x1F, 0x3B, 0x6E);
const QColor kTaglineColour(0x8A, 0x96, 0xAB);
const QColor kPhoneFace(0xEE, 0xF3, 0xFC);

QImage whiteCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kBody);
    return image;
}

QFont roundFont(int pixelSize, QFont::Weight weight) {
    QFont font(QStringLiteral("NanumSquareRound"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

}  // namespace

QImage paintLogo() {
    QImage image = whiteCanvas(kLogoWidth, kLogoHeight);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QFont name = roundFont(27, QFont::ExtraBold);
    const QFont tagline = roundFont(10, QFont::Bold);
    const QString nameText = QStringLiteral("미르온");
    const QString taglineText = QStringLiteral("MIRUON DESKTOP");
    const qreal textWidth = std::max(QFontMetricsF(name).horizontalAdvance(nameText),
                                     QFontMetricsF(tagline).horizontalAdvance(taglineText));
    constexpr qreal kBadge = 44;
    constexpr qreal kGap = 12;
    const qreal left = (kLogoWidth - (kBadge + kGap + textWidth)) / 2;
    const QPointF centre(left + kBadge / 2, kLogoHeight / 2.0);

    // The caption's blue as a ring about the mark, the mark itself twice its caption size.
    QLinearGradient blue(centre - QPointF(0, kBadge / 2), centre + QPointF(0, kBadge / 2));
    blue.setColorAt(0, kCaptionTop);
    blue.setColorAt(1, kCaptionBottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawEllipse(centre, kBadge / 2, kBadge / 2);
    paintRings(painter, centre, 12, 3);
    painter.save();
    painter.translate(centre);
    painter.scale(2.0, 2.0);
    paintMark(painter, QPointF(0, 0));
    painter.restore();

    const qreal textLeft = left + kBadge + kGap;
    painter.setFont(name);
    painter.setPen(kNameColour);
    painter.drawText(QRectF(textLeft, 2, textWidth + 4, 30), Qt::AlignLeft | Qt::AlignBottom,
                     nameText);
    painter.setFont(tagline);
    painter.setPen(kTaglineColour);
    painter.drawText(QRectF(textLeft + 1, 33, textWidth + 4, 13), Qt::AlignLeft | Qt::AlignTop,
                     taglineText);
    return image;
}

QImage paintDecoration() {
    QImage image = whiteCanvas(kDecorationWidth, kDecorationHeight);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The telephone, upright on the left.
    const QRectF phone(8.5, 4.5, 24, 40);
    painter.setPen(QPen(kSecondaryBorder, 1.6));
    painter.setBrush(kPhoneFace);
    painter.drawRoundedRect(phone, 5, 5);
    painter.setPen(QPen(kSecondaryBorder, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16.5, 9), QPointF(24.5, 9));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSecondaryBorder);
    painter.drawEllipse(QPointF(20.5, 39.5), 1.8, 1.8);

    // The message bubble over its right edge, in the login button's blue.
    QPainterPath bubble;
    const QRectF body(24.5, 12.5, 27, 18);
    bubble.addRoundedRect(body, 6, 6);
    QPainterPath tail;
    tail.moveTo(30, 29);
    tail.lineTo(27.5, 35.5);
    tail.lineTo(36, 29.5);
    tail.closeSubpath();
    bubble = bubble.united(tail);
    painter.setPen(QPen(kBody, 2));
    painter.setBrush(kPrimary);
    painter.drawPath(bubble);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBody);
    for (int dot = 0; dot < 3; ++dot)
        painter.drawEllipse(QPointF(31.5 + dot * 6.5, body.center().y()), 1.9, 1.9);
    return image;
}

}  // namespace loginart
