#pragma once

#include <QImage>
#include <QString>

// Paints a push button's picture strip: four cells side by side, normal, hover, pressed and
// disabled, its caption in the cells. Rounded corners are pre-blended with the white dialog
// behind the button; what lies outside them is magenta.
class ButtonPainter {
public:
    enum class Kind { Primary, Secondary };

    ButtonPainter(Kind kind, int cellWidth, int cellHeight, QString caption);
    QImage paint() const;

private:
    void paintCell(QImage& strip, int column) const;

    Kind m_kind;
    int m_cellWidth;
    int m_cellHeight;
    QString m_caption;
};
