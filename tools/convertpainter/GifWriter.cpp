#include "tools/convertpainter/GifWriter.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <vector>

namespace {

struct ColourCount {
    QRgb rgb;
    qint64 count;
};

int channel(QRgb rgb, int which) {
    return which == 0 ? qRed(rgb) : which == 1 ? qGreen(rgb) : qBlue(rgb);
}

// Median cut: the box with the widest channel is split at its pixels' median along it, until
// there are `size` boxes; each box gives the mean of its pixels.
std::vector<QRgb> choosePalette(const QList<QImage>& frames, int size) {
    QHash<QRgb, qint64> histogram;
    for (const QImage& frame : frames)
        for (int y = 0; y < frame.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < frame.width(); ++x)
                ++histogram[line[x] & 0xFFFFFF];
        }
    std::vector<ColourCount> colours;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it)
        colours.push_back({it.key(), it.value()});
    // The hash's order changes from run to run; the pictures must not.
    std::sort(colours.begin(), colours.end(),
              [](const ColourCount& a, const ColourCount& b) { return a.rgb < b.rgb; });

    struct Box {
        size_t begin, end;
    };
    std::vector<Box> boxes{{0, colours.size()}};
    const auto widest = [&](const Box& box, int* which) {
        int best = -1;
        for (int c = 0; c < 3; ++c) {
            int lo = 255, hi = 0;
            for (size_t i = box.begin; i < box.end; ++i) {
                lo = std::min(lo, channel(colours[i].rgb, c));
                hi = std::max(hi, channel(colours[i].rgb, c));
            }
            if (hi - lo > best) {
                best = hi - lo;
                *which = c;
            }
        }
        return best;
    };
    while (static_cast<int>(boxes.size()) < size) {
        int chosen = -1, chosenChannel = 0, chosenRange = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            int which = 0;
            const int range = boxes[b].end - boxes[b].begin > 1 ? widest(boxes[b], &which) : 0;
            if (range > chosenRange) {
                chosen = static_cast<int>(b);
                chosenChannel = which;
                chosenRange = range;
            }
        }
        if (chosen < 0)
            break;
        Box& box = boxes[chosen];
        std::stable_sort(colours.begin() + box.begin, colours.begin() + box.end,
                         [&](const ColourCount& a, const ColourCount& b) {
                             return channel(a.rgb, chosenChannel) < channel(b.rgb, chosenChannel);
                         });
        qint64 total = 0, half = 0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += colours[i].count;
        size_t split = box.begin + 1;
        for (size_t i = box.begin; i + 1 < box.end; ++i) {
            half += colours[i].count;
            split = i + 1;
            if (2 * half >= total)
                break;
        }
        const Box upper{split, box.end};
        box.end = split;
        boxes.push_back(upper);
    }

    std::vector<QRgb> palette;
    for (const Box& box : boxes) {
        double r = 0, g = 0, b = 0, n = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            const double w = static_cast<double>(colours[i].count);
            r += qRed(colours[i].rgb) * w;
            g += qGreen(colours[i].rgb) * w;
            b += qBlue(colours[i].rgb) * w;
            n += w;
        }
        if (n > 0)
            palette.push_back(qRgb(qRound(r / n), qRound(g / n), qRound(b / n)));
    }
    palette.resize(size, qRgb(0, 0, 0));
    return palette;
}

class Indexer {
public:
    explicit Indexer(const std::vector<QRgb>& palette) : m_palette(palette) {}

    uint8_t indexOf(QRgb rgb) {
        rgb &= 0xFFFFFF;
        const auto cached = m_cache.constFind(rgb);
        if (cached != m_cache.cend())
            return *cached;
        int best = 0, bestDistance = 1 << 30;
        for (size_t i = 0; i < m_palette.size(); ++i) {
            const int dr = qRed(rgb) - qRed(m_palette[i]), dg = qGreen(rgb) - qGreen(m_palette[i]),
                      db = qBlue(rgb) - qBlue(m_palette[i]);
            const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int>(i);
            }
        }
        m_cache.insert(rgb, static_cast<uint8_t>(best));
        return static_cast<uint8_t>(best);
    }

private:
    const std::vector<QRgb>& m_palette;
    QHash<QRgb, uint8_t> m_cache;
};

// Codes packed from the lowest bit up, in sub-blocks of at most 255 bytes.
class CodeStream {
public:
    void write(int code, int bits) {
        m_buffer |= static_cast<uint32_t>(code) << m_bitCount;
        m_bitCount += bits;
        while (m_bitCount >= 8) {
            m_bytes.append(static_cast<char>(m_buffer & 0xFF));
            m_buffer >>= 8;
            m_bitCount -= 8;
        }
    }
    QByteArray finish() {
        if (m_bitCount > 0)
            m_bytes.append(static_cast<char>(m_buffer & 0xFF));
        QByteArray blocks;
        for (qsizetype at = 0; at < m_bytes.size(); at += 255) {
            const QByteArray block = m_bytes.mid(at, 255);
            blocks.append(static_cast<char>(block.size()));
            blocks.append(block);
        }
        blocks.append('\0');
        return blocks;
    }

private:
    QByteArray m_bytes;
    uint32_t m_buffer = 0;
    int m_bitCount = 0;
};

// GIF's LZW with 8-bit pixels: codes of 9 to 12 bits, a clear code when the table is full.
// The code width follows the decoder's table, which is one entry behind the encoder's.
QByteArray lzw(const std::vector<uint8_t>& pixels) {
    constexpr int kClear = 256, kEnd = 257, kFirst = 258, kMaxCodes = 4096;
    std::vector<int16_t> table(static_cast<size_t>(kMaxCodes) * 256, -1);
    CodeStream out;
    int next = kFirst;
    int decoderNext = kFirst, width = 9;
    bool decoderFirst = true;
    const auto put = [&](int code) {
        out.write(code, width);
        if (code == kClear) {
            decoderNext = kFirst;
            width = 9;
            decoderFirst = true;
            return;
        }
        if (decoderFirst) {
            decoderFirst = false;
            return;
        }
        if (decoderNext < kMaxCodes && ++decoderNext == (1 << width) && width < 12)
            ++width;
    };
    put(kClear);
    if (pixels.empty()) {
        put(kEnd);
        return out.finish();
    }
    int prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const uint8_t k = pixels[i];
        const int16_t found = table[static_cast<size_t>(prefix) * 256 + k];
        if (found >= 0) {
            prefix = found;
            continue;
        }
        put(prefix);
        if (next < kMaxCodes) {
            table[static_cast<size_t>(prefix) * 256 + k] = static_cast<int16_t>(next++);
        } else {
            put(kClear);
            std::fill(table.begin(), table.end(), -1);
            next = kFirst;
        }
        prefix = k;
    }
    put(prefix);
    put(kEnd);
    return out.finish();
}

void appendShort(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace

GifWriter::GifWriter(QList<QImage> frames, int delay)
    : m_frames(std::move(frames)), m_delay(delay) {
    for (QImage& frame : m_frames)
        frame = frame.convertToFormat(QImage::Format_RGB32);
}

QByteArray GifWriter::encode() const {
    if (m_frames.isEmpty())
        return {};
    const int width = m_frames.first().width(), height = m_frames.first().height();
    const std::vector<QRgb> palette = choosePalette(m_frames, 256);
    QByteArray gif("GIF89a");
    appendShort(gif, width);
    appendShort(gif, height);
    gif.append(static_cast<char>(0xF7));  // a global table of 256 colours, 8 bits each
    gif.append('\0');                     // background colour
    gif.append('\0');                     // square pixels
    for (QRgb c : palette) {
        gif.append(static_cast<char>(qRed(c)));
        gif.append(static_cast<char>(qGreen(c)));
        gif.append(static_cast<char>(qBlue(c)));
    }
    // NETSCAPE2.0: loop for ever.
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    appendShort(gif, 0);
    gif.append('\0');

    Indexer indexer(palette);
    for (const QImage& frame : m_frames) {
        gif.append("\x21\xF9\x04", 3);
        gif.append('\x04');  // kept, not transparent
        appendShort(gif, m_delay);
        gif.append('\0');
        gif.append('\0');
        gif.append(',');
        appendShort(gif, 0);
        appendShort(gif, 0);
        appendShort(gif, width);
        appendShort(gif, height);
        gif.append('\0');  // no local table, not interlaced
        std::vector<uint8_t> pixels;
        pixels.reserve(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < width; ++x)
                pixels.push_back(indexer.indexOf(line[x]));
        }
        gif.append('\x08');  // LZW minimum code size
        gif.append(lzw(pixels));
    }
    gif.append(';');
    return gif;
}

bool GifWriter::save(const QString& path) const {
    const QByteArray bytes = encode();
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
