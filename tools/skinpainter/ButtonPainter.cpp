/*
 * Renders the four states of a push button into one horizontal strip and turns the antialiased
 * drawing into an opaque picture. paint() first has paintCell() draw each column on a transparent
 * canvas, then walks the pixels once and lets their alpha choose between magenta and a blend with
 * white.
 */
#include "tools/skinpainter/ButtonPainter.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "tools/skinpainter/SkinPalette.h"

using namespace palette;

ButtonPainter::ButtonPainter(Kind kind, int cellWidth, int cellHeight, QString caption)
    : m_kind(kind),
      m_cellWidth(cellWidth),
      m_cellHeight(cellHeight),
      m_caption(std::move(caption)) {}

QImage ButtonPainter::paint() const {
    QImage strip(4 * m_cellWidth, m_cellHeight, QImage::Format_ARGB32_Premultiplied);
    // Each call opens and ends its own painter on the strip, so drawing is finished before the
    // pixels are read below.
    for (int column = 0; column < 4; ++column)
        paintCell(strip, column);
    // Pixels the button does not cover at all are not drawn; the others are opaque, their
    // antialiased edge already mixed with the white dialog.
    QImage result(strip.size(), QImage::Format_RGB32);
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x) {
            const QRgb pixel = strip.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                result.setPixel(x, y, kMagenta.rgb());
                continue;
            }
            const int alpha = qAlpha(pixel);
            // pixel() returns this format's colours still scaled by alpha, so white only has to
            // add the missing 255 - alpha. With alpha 128, a stored 0 becomes 127 and a stored 128
            // becomes 255.
            const auto over = [alpha](int premultiplied) { return premultiplied + (255 - alpha); };
            result.setPixel(x, y, qRgb(over(qRed(pixel)), over(qGreen(pixel)), over(qBlue(pixel))));
        }
    return result;
}

void ButtonPainter::paintCell(QImage& strip, int column) const {
    const QRectF cell(column * m_cellWidth, 0, m_cellWidth, m_cellHeight);
    QPainter painter(&strip);
    // A new QImage holds uninitialised pixels, and drawing a transparent colour over them would
    // change nothing; Source mode overwrites them, alpha included.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(cell, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QColor face;
    QColor border;
    QColor text;
    if (m_kind == Kind::Primary) {
        // Indexed by column, so the entries must stay in the strip's state order.
        const QColor faces[] = {kPrimary, kPrimaryHover, kPrimaryPressed, kDisabledFace};
        face = faces[column];
        border = face;
        text = column == 3 ? kDisabledText : QColor(Qt::white);
    } else {
        const QColor faces[] = {kBody, kSecondaryHover, kSecondaryPressed,
                                QColor(0xF6, 0xF7, 0xF9)};
        const QColor borders[] = {kSecondaryBorder, kPrimaryHover, kPrimary,
                                  kSecondaryDisabledBorder};
        const QColor texts[] = {kSecondaryText, kPrimary, kPrimaryPressed, kSecondaryDisabledText};
        face = faces[column];
        border = borders[column];
        text = texts[column];
    }
    const qreal radius = m_kind == Kind::Primary ? 6 : 5;
    painter.setPen(QPen(border, 1));
    painter.setBrush(face);
    // The half-pixel inset centres the one-pixel pen on the cell's outermost pixels, keeping the
    // border sharp and out of the neighbouring cell.
    painter.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    QFont font(QStringLiteral("NanumSquareRound"));
    font.setPixelSize(m_kind == Kind::Primary ? 17 : 13);
    font.setWeight(m_kind == Kind::Primary ? QFont::ExtraBold : QFont::Bold);
    painter.setFont(font);
    painter.setPen(text);
    // A pressed button's caption sinks by a pixel.
    const QRectF textArea = cell.translated(0, column == 2 ? 1 : 0);
    painter.drawText(textArea, Qt::AlignCenter, m_caption);
}
