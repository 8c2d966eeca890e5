#pragma once

#include <QPixmap>
#include <QWidget>

// A picture on a window: it shows its pixmap, and tells of a mouse button pressed on it, of
// the mouse moved while a button is down, and of a click (the left button pressed and
// released over it).
class PictureBox : public QWidget {
    Q_OBJECT

public:
    PictureBox(const QPixmap& picture, QWidget* parent);
    void setPicture(const QPixmap& picture);

signals:
    void pressed(Qt::MouseButton button, QPoint globalPosition);
    void dragged(QPoint globalPosition);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
    bool m_leftDown = false;
};
