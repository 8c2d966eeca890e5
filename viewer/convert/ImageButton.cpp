#include "viewer/convert/ImageButton.h"

#include <QPainter>

ImageButton::ImageButton(const QPixmap& normal, const QPixmap& hover, QWidget* parent)
    : QToolButton(parent), m_images{normal, hover} {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    resize(normal.deviceIndependentSize().toSize());
}

void ImageButton::setImages(const QPixmap& normal, const QPixmap& hover) {
    m_images[0] = normal;
    m_images[1] = hover;
    update();
}

int ImageButton::currentImage() const {
    return !isDown() && underMouse() ? 1 : 0;
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter(this).drawPixmap(0, 0, m_images[currentImage()]);
}

void ImageButton::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    update();
}

void ImageButton::leaveEvent(QEvent* event) {
    QToolButton::leaveEvent(event);
    update();
}
