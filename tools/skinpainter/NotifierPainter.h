#pragma once

#include <QImage>
#include <QRect>

// Paints the popup notifier's look in the login window's style: the blue caption with the mark,
// the product name and a close cross, over a white body with a rule under the title. The
// notifier writes the title and the message into the rectangles given here.
class NotifierPainter {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 140;

    QImage paint() const;

    static QRect closeButton() { return QRect(kWidth - 30, 2, 26, 26); }
    static QRect title() { return QRect(16, 38, kWidth - 32, 26); }
    static QRect message() { return QRect(16, 74, kWidth - 32, 56); }
};
