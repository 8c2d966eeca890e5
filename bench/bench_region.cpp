// The window shape from a 1920 × 1080 picture with irregular magenta areas: our region
// builder against Qt's own route from a colour mask, run alternately. Prints the median of the
// per-round time ratios (ours ÷ Qt's); exits with 1 when the regions differ or ours is slower.

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "ui/draw/RgnEx.h"
#include "ui/gdi/Bitmap.h"

namespace {

// The alpha byte must be FF, because whole 32-bit pixels are compared and Format_RGB32 stores FF
// there.
constexpr QRgb kMagenta = 0xFFFF00FFu;

// A busy background (never magenta-like: blue stays below 200) under random magenta blobs
// and polygons until about a third of the picture is magenta.
QImage MakePicture(int width, int height) {
    // The fixed seed gives the same picture on every run with the same standard library, so
    // timings can be compared between runs.
    std::mt19937 random(20261221);
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7 + y) & 0xFF, (x ^ y) & 0xFF, static_cast<int>(random() % 200));
    }
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(kMagenta));
    // Counts exact matches only. The painter draws without antialiasing by default, so the edges
    // of the shapes are pure magenta too and none are missed.
    auto magentaShare = [&picture] {
        long long count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            count += std::count(line, line + picture.width(), kMagenta);
        }
        return static_cast<double>(count) /
               (static_cast<double>(picture.width()) * picture.height());
    };
    std::uniform_int_distribution<int> px(0, width - 1);
    std::uniform_int_distribution<int> py(0, height - 1);
    std::uniform_int_distribution<int> size(4, 120);
    while (true) {
        // Shapes overlap and run off the picture, so their areas can't simply be added up: ten are
        // drawn, then the share is measured again.
        for (int i = 0; i < 10; ++i) {
            const QPoint centre(px(random), py(random));
            if (random() % 2) {
                painter.drawEllipse(centre, size(random), size(random));
            } else {
                QPolygon polygon;
                const int corners = 3 + static_cast<int>(random() % 6);
                // The offsets run from 4 - 62 = -58 to 120 - 62 = 58, so each corner stays within
                // 58 pixels of the centre on either axis. Corners come in random order, and the
                // default odd-even fill leaves holes where a polygon crosses itself.
                for (int c = 0; c < corners; ++c)
                    polygon << centre + QPoint(size(random) - 62, size(random) - 62);
                painter.drawPolygon(polygon);
            }
        }
        // Painting is ended before the pixels are read or the picture is returned. A new begin()
        // resets the painter, which is why pen and brush are set again below.
        painter.end();
        if (magentaShare() >= 1.0 / 3.0)
            break;
        painter.begin(&picture);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(kMagenta));
    }
    std::printf("picture %d x %d, magenta %.1f %%\n", width, height, 100.0 * magentaShare());
    return picture;
}

template <typename F>
double Milliseconds(F work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Takes a copy, so sorting leaves the caller's round order alone. The list must not be empty:
// middle - 1 would wrap. With 31 values the result is index 15; 1, 2, 3, 4 give (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which reads the variable when it is built. A
    // platform chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const QImage picture = MakePicture(1920, 1080);
    Ux::CBitmap bitmap;
    bitmap.Attach(picture);

    constexpr int kRounds = 31;
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> ratios;
    bool equal = true;
    int ourRects = 0;
    int theirRects = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Both results start empty in each round, so neither side can gain from the region of the
        // round before.
        Ux::CRgnEx shape;
        QRegion qtRegion;
        auto runOurs = [&] { shape.CreateFromBitmap(&bitmap); };
        // The mask, its conversion to a bitmap and the region are all timed, since Qt's route from
        // the picture needs all three.
        auto runTheirs = [&] {
            qtRegion =
                QRegion(QBitmap::fromImage(picture.createMaskFromColor(kMagenta, Qt::MaskInColor)));
        };
        double ourTime = 0;
        double theirTime = 0;
        // Even rounds run ours first, odd rounds Qt's, so that warm caches or a drifting clock
        // speed don't favour one side.
        if (round % 2 == 0) {
            ourTime = Milliseconds(runOurs);
            theirTime = Milliseconds(runTheirs);
        } else {
            theirTime = Milliseconds(runTheirs);
            ourTime = Milliseconds(runOurs);
        }
        ours.push_back(ourTime);
        theirs.push_back(theirTime);
        // The two times of one round are paired here, so a slow spell of the machine hits both. A
        // ratio of 0.8 means ours took 80 % of Qt's time.
        ratios.push_back(ourTime / theirTime);
        // The exclusive-or is empty only when both regions cover the same pixels. A missing region
        // counts as different, and one bad round keeps the flag false for good.
        equal = equal && shape.GetRegion() && (*shape.GetRegion() ^ qtRegion).isEmpty();
        ourRects = shape.GetRegion() ? shape.GetRegion()->rectCount() : 0;
        theirRects = qtRegion.rectCount();
    }

    const double ratio = Median(ratios);
    std::printf("rounds %d, alternating\n", kRounds);
    std::printf("CRgnEx::CreateFromBitmap   median %.2f ms, %d rectangles\n", Median(ours),
                ourRects);
    std::printf("QRegion(QBitmap(mask))     median %.2f ms, %d rectangles\n", Median(theirs),
                theirRects);
    std::printf("regions equal: %s\n", equal ? "yes" : "NO");
    std::printf("median time ratio (ours / Qt): %.3f\n", ratio);
    return equal && ratio <= 1.0 ? 0 : 1;
}
