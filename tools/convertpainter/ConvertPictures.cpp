#include "tools/convertpainter/ConvertPictures.h"

#include <QConicalGradient>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

#include "tools/skinpainter/SkinPalette.h"
#include "viewer/convert/ConvertFormGeometry.h"
#include "viewer/convert/ConvertFormShape.h"

namespace {

using namespace palette;
using namespace convertform;

const QString kTitle = QStringLiteral("PDF 변환");
const QString kStatus = QStringLiteral("PDF로 변환중...");
const QString kCancel = QStringLiteral("취소");
const QString kFailed = QStringLiteral("변환하지 못했습니다");
const QString kClose = QStringLiteral("닫기");

QFont NanumGothic(int pixelSize, bool bold) {
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QColor White(double alpha) {
    QColor c(Qt::white);
    c.setAlphaF(alpha);
    return c;
}

void Antialiased(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

// The page in the middle of the ring: white, its corner folded, a blue "PDF" label.
void PaintPage(QPainter& painter, QPointF centre) {
    const QRectF page(centre.x() - 19, centre.y() - 24, 38, 48);
    const double fold = 11;
    QPainterPath outline;
    outline.moveTo(page.topLeft());
    outline.lineTo(page.right() - fold, page.top());
    outline.lineTo(page.right(), page.top() + fold);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();
    painter.fillPath(outline.translated(0, 2), QColor(0x12, 0x2F, 0x6E, 70));
    painter.fillPath(outline, Qt::white);
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    corner.closeSubpath();
    painter.fillPath(corner, QColor(0xC9, 0xDA, 0xF8));
    painter.setPen(QPen(QColor(0xC4, 0xCB, 0xDA), 1.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const double y = page.top() + 9 + 5 * i;
        painter.drawLine(QPointF(page.left() + 6, y),
                         QPointF(page.right() - (i == 0 ? fold + 3 : 6), y));
    }
    const QRectF label(page.left() - 5, page.bottom() - 19, 34, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPrimaryPressed);
    painter.drawRoundedRect(label, 3, 3);
    painter.setPen(Qt::white);
    painter.setFont(NanumGothic(10, true));
    painter.drawText(label, Qt::AlignCenter, QStringLiteral("PDF"));
}

}  // namespace

ConvertPictures::ConvertPictures() : m_background(paintBackground(kStatus)) {}

QImage ConvertPictures::failedBackground() const {
    return paintBackground(kFailed);
}

QImage ConvertPictures::paintBackground(const QString& status) const {
    QImage image(kWindowSize, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient face(0, 0, 0, image.height());
    face.setColorAt(0, kCaptionTop);
    face.setColorAt(1, kCaptionBottom);
    painter.fillRect(image.rect(), face);
    Antialiased(painter);

    painter.setPen(Qt::white);
    painter.setFont(NanumGothic(12, true));
    painter.drawText(QPointF(14, 27), kTitle);
    painter.setPen(White(0.22));
    painter.drawLine(QPointF(14, 37.5), QPointF(image.width() - 14, 37.5));
    painter.setPen(White(0.92));
    painter.setFont(NanumGothic(12, false));
    painter.drawText(QRectF(0, kAnimation.bottom() + 1, image.width(),
                            kCancelButton.top() - kAnimation.bottom() - 1),
                     Qt::AlignCenter, status);
    painter.end();

    // A one-pixel outline along the window's shape, and a light line under its top edge.
    const QRegion shape = ConvertFormShape(image.width(), image.height());
    QImage framed = image;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!shape.contains(QPoint(x, y))) {
                framed.setPixel(x, y, kCaptionOutline.rgb());
                continue;
            }
            const bool edge =
                !shape.contains(QPoint(x - 1, y)) || !shape.contains(QPoint(x + 1, y)) ||
                !shape.contains(QPoint(x, y - 1)) || !shape.contains(QPoint(x, y + 1));
            if (edge)
                framed.setPixel(x, y, kCaptionOutline.rgb());
            else if (y == 1)
                framed.setPixel(x, y, kCaptionHighlight.rgb());
        }
    return framed;
}

QImage ConvertPictures::backgroundAt(const QRect& rect) const {
    return m_background.copy(rect);
}

QImage ConvertPictures::closePicture() const {
    QImage image = backgroundAt(kClosePicture);
    QPainter painter(&image);
    Antialiased(painter);
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF c(image.width() / 2.0, image.height() / 2.0);
    painter.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
    painter.drawLine(c + QPointF(4.5, -4.5), c + QPointF(-4.5, 4.5));
    return image;
}

QList<QImage> ConvertPictures::animationFrames() const {
    QList<QImage> frames;
    const QPointF centre(kAnimation.width() / 2.0, kAnimation.height() / 2.0 - 2);
    const double radius = 48, width = 6.5, sweep = 110;
    for (int i = 0; i < kFrames; ++i) {
        QImage frame = backgroundAt(kAnimation);
        QPainter painter(&frame);
        Antialiased(painter);
        painter.setPen(QPen(White(0.2), width));
        painter.drawEllipse(centre, radius, radius);
        // The arc turns clockwise; its tail fades out behind its head, a round dot.
        const double head = 90 - 360.0 * i / kFrames;
        QConicalGradient tail(centre, head);
        tail.setColorAt(0, Qt::white);
        tail.setColorAt(sweep / 360, White(0));
        tail.setColorAt(1, White(0));
        painter.setPen(QPen(QBrush(tail), width, Qt::SolidLine, Qt::FlatCap));
        const QRectF ring(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        painter.drawArc(ring, qRound(head * 16), qRound(sweep * 16));
        const double a = qDegreesToRadians(head);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(centre + QPointF(radius * std::cos(a), -radius * std::sin(a)),
                            width / 2, width / 2);
        PaintPage(painter, centre);
        frames.append(frame);
    }
    return frames;
}

QImage ConvertPictures::failedPicture() const {
    QImage image = backgroundAt(kAnimation);
    QPainter painter(&image);
    Antialiased(painter);
    const QPointF centre(kAnimation.width() / 2.0, kAnimation.height() / 2.0 - 2);
    painter.setPen(QPen(White(0.2), 6.5));
    painter.drawEllipse(centre, 48, 48);
    PaintPage(painter, centre);
    // A red disc with a white cross on the page's corner.
    const QPointF mark = centre + QPointF(17, 17);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(0xD9, 0x3A, 0x2E));
    painter.drawEllipse(mark, 12, 12);
    painter.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(mark + QPointF(-4.5, -4.5), mark + QPointF(4.5, 4.5));
    painter.drawLine(mark + QPointF(4.5, -4.5), mark + QPointF(-4.5, 4.5));
    return image;
}

QImage ConvertPictures::cancelButton(bool hover) const {
    return button(kCancel, hover);
}

QImage ConvertPictures::closeButton(bool hover) const {
    return button(kClose, hover);
}

QImage ConvertPictures::button(const QString& text, bool hover) const {
    QImage image = backgroundAt(kCancelButton);
    QPainter painter(&image);
    Antialiased(painter);
    const QRectF face = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(White(hover ? 1.0 : 0.8), 1));
    painter.setBrush(hover ? QColor(Qt::white) : White(0.12));
    painter.drawRoundedRect(face, 6, 6);
    painter.setPen(hover ? kPrimaryPressed : QColor(Qt::white));
    painter.setFont(NanumGothic(12, true));
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}
