#pragma once

#include <QImage>
#include <QList>

// The conversion window's pictures: a blue card with a white title, status line, close cross
// and cancel button, and a white ring turning around a PDF page; after a failure, the page
// crossed out in red and a close button. Every picture but the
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
    // After a failed conversion: the background with its status line saying so, the page
    // crossed out in place of the animation, and the button that closes the window.
    QImage failedBackground() const;
    QImage failedPicture() const;
    QImage closeButton(bool hover) const;

private:
    QImage paintBackground(const QString& status) const;
    QImage button(const QString& text, bool hover) const;
    QImage backgroundAt(const QRect& rect) const;

    QImage m_background;
};
