#pragma once

#include <QImage>
#include <QList>

// The conversion window's pictures: a blue card with a white title, status line, close cross
// and cancel button, and a white ring turning around a PDF page. Every picture but the
// background is cut from the background where it lies, so the window shows one surface.
class ConvertPictures {
public:
    static constexpr int kFrames = 24;
    static constexpr int kFrameDelay = 4;  // hundredths of a second: one turn a second

    ConvertPictures();

    QImage background() const { return m_background; }
    QImage closePicture() const;
    QList<QImage> animationFrames() const;
    QImage cancelButton(bool hover) const;

private:
    QImage paintBackground() const;
    QImage backgroundAt(const QRect& rect) const;

    QImage m_background;
};
