#include "tests/common/ScreenText.h"

#include <QColorSpace>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <vector>

namespace testenv {

namespace {

constexpr int kInkDistance = 48;     // from the background, in grey levels
constexpr int kLeastTextHeight = 6;  // pixels; separators and borders are thinner
constexpr int kScale = 3;            // recognition reads small screen text better enlarged
// Of the stems 1 or 2 pixels wide, a regular line has under a tenth 2 wide, a bold one over half.
constexpr double kBoldRunShare = 0.3;
constexpr int kGreyedDarkest = 110;  // the darkest pixel of greyed text is lighter than this

int Grey(QRgb pixel) {
    return qGray(pixel);
}

int Background(const QImage& image) {
    std::map<int, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[Grey(image.pixel(x, y))];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// Ink is a pixel away from the background, outside the borders.
class InkMap {
public:
    InkMap(const QImage& image, int background) : m_image(image), m_background(background) {
        m_border.assign(size_t(image.width()), false);
        for (int x = 0; x < image.width(); ++x) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                count += Differs(x, y);
            m_border[size_t(x)] = count > image.height() * 3 / 5;
        }
    }

    bool IsInk(int x, int y) const { return !m_border[size_t(x)] && Differs(x, y); }

    // A row whose ink runs across most of the width: a separator or a border.
    bool IsRule(int y) const {
        int run = 0;
        int longest = 0;
        for (int x = 0; x < m_image.width(); ++x) {
            run = IsInk(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest > m_image.width() / 2;
    }

private:
    bool Differs(int x, int y) const {
        return std::abs(Grey(m_image.pixel(x, y)) - m_background) > kInkDistance;
    }

    const QImage& m_image;
    int m_background;
    std::vector<bool> m_border;
};

QString Recognise(const QImage& line, int darkest, int background) {
    QImage grey = line.convertToFormat(QImage::Format_Grayscale8);
    // A grey picture carries no colour profile (PNG allows none there).
    grey.setColorSpace(QColorSpace());
    // Stretched so the text is black on white, whatever its shade.
    const int span = std::max(1, std::abs(background - darkest));
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const int distance = std::min(span, std::abs(int(row[x]) - background));
            row[x] = uchar(255 - distance * 255 / span);
        }
    }
    const QImage large =
        grey.scaled(grey.size() * kScale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("line.png"));
    large.save(file);
    QProcess tesseract;
    // One thread: OpenMP's team of threads makes it ten times slower on a busy machine.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    tesseract.setProcessEnvironment(environment);
    tesseract.start(QStringLiteral("tesseract"),
                    {file, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("kor+eng"),
                     QStringLiteral("--psm"), QStringLiteral("7")});
    if (!tesseract.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(tesseract.readAllStandardOutput()).simplified();
}

}  // namespace

std::vector<ScreenTextLine> readScreenText(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int background = Background(image);
    const InkMap ink(image, background);
    std::vector<bool> inked(size_t(image.height()), false);
    for (int y = 0; y < image.height(); ++y) {
        if (ink.IsRule(y))
            continue;
        for (int x = 0; x < image.width() && !inked[size_t(y)]; ++x)
            inked[size_t(y)] = ink.IsInk(x, y);
    }

    std::vector<ScreenTextLine> lines;
    for (int y = 0; y < image.height();) {
        if (!inked[size_t(y)]) {
            ++y;
            continue;
        }
        const int top = y;
        while (y < image.height() && inked[size_t(y)])
            ++y;
        const int bottom = y - 1;
        if (bottom - top + 1 < kLeastTextHeight)
            continue;

        int left = image.width();
        int right = -1;
        int darkest = background;
        for (int row = top; row <= bottom; ++row) {
            for (int x = 0; x < image.width(); ++x) {
                if (!ink.IsInk(x, row))
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                const int grey = Grey(image.pixel(x, row));
                if (std::abs(grey - background) > std::abs(darkest - background))
                    darkest = grey;
            }
        }
        // The strokes: vertical stems are 1 pixel wide in regular text and 2 in bold, so the
        // runs of pixels past the middle shade (the glyphs' smoothed edges left out) that are
        // 2 long are few in regular text and many in bold.
        const int middle = (background + darkest) / 2;
        int thinRuns = 0;
        int doubleRuns = 0;
        for (int row = top; row <= bottom; ++row) {
            int run = 0;
            for (int x = left; x <= right + 1; ++x) {
                const bool core = x <= right && std::abs(Grey(image.pixel(x, row)) - background) >
                                                    std::abs(middle - background);
                if (core) {
                    ++run;
                    continue;
                }
                thinRuns += run == 1;
                doubleRuns += run == 2;
                run = 0;
            }
        }
        ScreenTextLine line;
        line.box = QRect(QPoint(left, top), QPoint(right, bottom));
        line.bold = thinRuns > 0 && doubleRuns >= thinRuns * kBoldRunShare;
        line.greyed = darkest > kGreyedDarkest && darkest < background;
        line.text = Recognise(image.copy(line.box.adjusted(-4, -4, 4, 4)), darkest, background);
        lines.push_back(line);
    }
    return lines;
}

QStringList screenTexts(const std::vector<ScreenTextLine>& lines) {
    QStringList texts;
    for (const ScreenTextLine& line : lines)
        texts.append(line.text);
    return texts;
}

namespace {

int EditDistance(const QString& a, const QString& b) {
    std::vector<int> previous(size_t(b.size()) + 1);
    std::vector<int> current(size_t(b.size()) + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[size_t(j)] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int substitution = previous[size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[size_t(j)] =
                std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[size_t(b.size())];
}

QString WithoutSpaces(QString text) {
    text.remove(u' ');
    return text;
}

}  // namespace

bool readsAs(const QString& seen, const QString& expected) {
    const QString a = WithoutSpaces(seen);
    const QString b = WithoutSpaces(expected);
    const int allowed = b.size() > 10 ? int(b.size() / 10) : 0;
    return EditDistance(a, b) <= allowed;
}

QRect changedArea(const QImage& beforePicture, const QImage& afterPicture) {
    QRect area;
    if (beforePicture.size() != afterPicture.size())
        return area;
    const QImage before = beforePicture.convertToFormat(QImage::Format_RGB32);
    const QImage after = afterPicture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < after.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        for (int x = 0; x < after.width(); ++x) {
            if (a[x] != b[x])
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

}  // namespace testenv
