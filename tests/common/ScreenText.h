#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

namespace testenv {

// A line of text read off a picture of the screen, as a member would read it: its words (by
// tesseract's optical character recognition, Korean and English), where it is, and how it is
// drawn — bold or regular strokes, dark or greyed.
struct ScreenTextLine {
    QString text;
    QRect box;
    bool bold = false;
    bool greyed = false;
};

// The text lines of a picture with one background colour (a menu, a message box, a window's
// client area), top to bottom. Bands of ink too thin for text (separators, borders) are left
// out.
std::vector<ScreenTextLine> readScreenText(const QImage& picture);

// The texts of the lines alone.
QStringList screenTexts(const std::vector<ScreenTextLine>& lines);

// Whether a text read off the screen is `expected`: the same letters, spaces aside. Texts of
// more than ten letters may differ in one letter of ten, as recognition misreads a letter now
// and then in a long sentence.
bool readsAs(const QString& seen, const QString& expected);

// The rectangle of `after` whose pixels differ from `before`: what appeared on the screen.
QRect changedArea(const QImage& before, const QImage& after);

}  // namespace testenv
