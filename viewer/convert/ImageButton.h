#pragma once

#include <QPixmap>
#include <QToolButton>

// A button drawn only from its two images: the first normally and while pressed, the second
// while the mouse is over it; no frame, no focus rectangle.
class ImageButton : public QToolButton {
    Q_OBJECT

public:
    ImageButton(const QPixmap& normal, const QPixmap& hover, QWidget* parent);

    // The image showing now: 0 or 1.
    int currentImage() const;
    void setImages(const QPixmap& normal, const QPixmap& hover);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap m_images[2];
};
