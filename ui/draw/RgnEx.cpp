#include "ui/draw/RgnEx.h"

#include <QImage>
#include <vector>

#include "ui/gdi/Bitmap.h"

namespace Ux {

namespace {

// Magenta with a tolerance on green, which lossy skin pictures need; the test is fixed.
inline bool IsTransparent(QRgb pixel) {
    return (pixel & 0x00FF00FFu) == 0x00FF00FFu && (pixel & 0x0000FF00u) <= 0x00001000u;
}

constexpr int kBlockRuns = 2000;
constexpr size_t kGrowth = 100;

// Gathers the runs of one block as y-x banded rectangles; a row whose runs repeat the row
// above extends that band instead of adding rectangles, as the region would merge them anyway.
class RunBlock {
public:
    RunBlock() { m_rects.reserve(kGrowth); }

    void BeginRow(int y) {
        m_y = y;
        m_rowStart = m_rects.size();
    }

    void AddRun(int x0, int x1) {
        if (m_rects.size() == m_rects.capacity())
            m_rects.reserve(m_rects.capacity() + kGrowth);
        m_rects.emplace_back(x0, m_y, x1 - x0, 1);
        ++m_runs;
    }

    void EndRow() {
        const size_t count = m_rects.size() - m_rowStart;
        if (count == 0) {
            m_bandStart = m_rowStart;
            m_bandEnd = m_rowStart;
            return;
        }
        const size_t previous = m_bandEnd - m_bandStart;
        if (previous == count && m_bandEnd == m_rowStart &&
            m_rects[m_bandStart].bottom() + 1 == m_y) {
            bool same = true;
            for (size_t i = 0; i < count && same; ++i) {
                const QRect& above = m_rects[m_bandStart + i];
                const QRect& here = m_rects[m_rowStart + i];
                same = above.left() == here.left() && above.right() == here.right();
            }
            if (same) {
                for (size_t i = m_bandStart; i < m_bandEnd; ++i)
                    m_rects[i].setBottom(m_y);
                m_rects.resize(m_rowStart);
                return;
            }
        }
        m_bandStart = m_rowStart;
        m_bandEnd = m_rects.size();
    }

    bool Full() const { return m_runs >= kBlockRuns; }

    // Unites the gathered rectangles with region (the first block becomes it) and starts empty.
    void FlushInto(std::optional<QRegion>& region) {
        QRegion part;
        if (!m_rects.empty())
            part.setRects(m_rects.data(), static_cast<int>(m_rects.size()));
        if (region)
            *region |= part;
        else
            region = std::move(part);
        m_rects.clear();
        m_runs = 0;
        m_rowStart = m_bandStart = m_bandEnd = 0;
    }

private:
    std::vector<QRect> m_rects;
    int m_runs = 0;
    int m_y = 0;
    size_t m_rowStart = 0;
    size_t m_bandStart = 0;
    size_t m_bandEnd = 0;
};

}  // namespace

bool CRgnEx::CreateFromBitmap(const CBitmap* bitmap) {
    m_region.reset();
    const QImage* source = bitmap ? bitmap->GetSafeHandle() : nullptr;
    if (!source)
        return true;
    QImage converted;
    if (source->depth() != 32) {
        converted = source->convertToFormat(QImage::Format_RGB32);
        if (converted.isNull())
            return true;
        source = &converted;
    }
    const int width = source->width();
    const int height = source->height();
    RunBlock block;
    std::optional<QRegion> region;
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(source->constScanLine(y));
        block.BeginRow(y);
        int x = 0;
        while (x < width) {
            while (x < width && IsTransparent(line[x]))
                ++x;
            const int start = x;
            while (x < width && !IsTransparent(line[x]))
                ++x;
            if (x > start) {
                block.AddRun(start, x);
                if (block.Full()) {
                    block.EndRow();
                    block.FlushInto(region);
                    block.BeginRow(y);
                }
            }
        }
        block.EndRow();
    }
    block.FlushInto(region);
    m_region = std::move(region);
    return true;
}

}  // namespace Ux
