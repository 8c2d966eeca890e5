// The conversion window's animation is written by our own GIF encoder: what Qt reads back
// must be the frames that went in.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>

#include "tools/convertpainter/GifWriter.h"

// Noise in 200 colours fills the coder's table several times over, so its code widths and
// clear codes are read back too; with no more than 256 colours nothing is rounded.
TEST(GifWriter, FramesComeBackExactlyWithTheirDelayAndTheLoop) {
    QRandomGenerator random(20);
    QList<QRgb> colours;
    for (int i = 0; i < 200; ++i)
        colours.append(qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    QList<QImage> frames;
    for (int f = 0; f < 3; ++f) {
        QImage frame(133, 97, QImage::Format_RGB32);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                frame.setPixel(x, y, colours[f == 1 ? (x / 7 + y) % 200 : random.bounded(200)]);
        frames.append(frame);
    }

    QByteArray gif = GifWriter(frames, 4).encode();
    QBuffer buffer(&gif);
    QImageReader reader(&buffer, "gif");
    EXPECT_EQ(reader.imageCount(), 3);
    EXPECT_EQ(reader.loopCount(), -1) << "for ever";
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const QImage read = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(read.size(), frames[f].size());
        EXPECT_EQ(reader.nextImageDelay(), 40);
        EXPECT_EQ(read, frames[f]);
    }
}
