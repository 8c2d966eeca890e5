#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// An animated GIF (GIF89a, played in a loop) from frames of one size, which Qt can read but
// not write: one palette of 256 colours for all frames, chosen by median cut over their
// pixels, and each frame LZW-coded whole.
class GifWriter {
public:
    // delay: how long each frame shows, in hundredths of a second.
    GifWriter(QList<QImage> frames, int delay);

    QByteArray encode() const;
    bool save(const QString& path) const;

private:
    QList<QImage> m_frames;
    int m_delay;
};
