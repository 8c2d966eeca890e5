#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <map>

// Paints the login window's frame: the corners, edges, caption buttons and the caption
// decoration, laid out in one picture, the frame atlas.
class FramePainter {
public:
    FramePainter();

    // The atlas and where each piece lies in it, by the piece's skin name.
    const QImage& atlas() const { return m_atlas; }
    const std::map<QString, QRect>& pieces() const { return m_pieces; }

private:
    QImage paintReferenceWindow(int width, int height) const;
    QImage paintIconCells() const;
    QImage paintButtonCells(bool close) const;
    QImage paintCaptionDecoration(int width) const;
    // The caption's background between two rows, as the stretched "Top" piece draws it.
    void fillCaption(QImage& image, int top) const;
    void place(const QString& name, const QImage& piece, const QPoint& at);

    QImage m_reference;
    QImage m_atlas;
    std::map<QString, QRect> m_pieces;
};
