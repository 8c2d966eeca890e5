// The CAD editor control on drawings it generates (lines, arcs, circles, polylines, texts and
// inserts on a grid; 10k, 100k and 1M entities), printing ratios against peers in the same run:
//   open / dxflib alone    opening (read, build, index) over dxflib reading the same file into
//                          callbacks that do nothing                                  aim <= 1.5
//   bytes per entity       heap held by the opened drawing and its index              aim <= 200
//   zoomed frame 1M / 10k  the same zoomed-in frame at 1M entities over 10k           aim <= 1.5
//   extent frame / open    a full-extent frame at 1M over that drawing's open time     aim <= 0.1
//   pdf / open             PDF export over open time                                   aim <= 2
//   pdf bytes per entity                                                               aim <= 80
// Usage: bench_cad [largest entity count, default 1000000]

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "bench/GridDrawing.h"
#include "cadeditor/document/Document.h"
#include "cadeditor/envelope/Envelope.h"
#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/output/PdfExporter.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/view/CadView.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double dxflibAlone(const QString& path) {
    DL_CreationAdapter nothing;
    DL_Dxf dxf;
    const auto start = Clock::now();
    dxf.in(QFile::encodeName(path).toStdString(), &nothing);
    return seconds(start);
}

size_t heapInUse() {
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

struct Figures {
    long entities = 0;
    double dxflib = 0, open = 0, bytesPerEntity = 0, zoomedFrame = 0, extentFrame = 0, pdf = 0,
           pdfBytesPerEntity = 0;
};

double frameTime(cad::CadView& view, QImage& image, int repeats) {
    view.renderFrame(image);  // warm: glyph caches
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i)
        view.renderFrame(image);
    return seconds(start) / repeats;
}

Figures measure(const QString& folder, long count) {
    Figures f;
    f.entities = count;
    const QString path = QDir(folder).filePath(QStringLiteral("grid-%1.dxf").arg(count));
    writeGridDrawing(path, count);
    // The machine may be busy: the fastest of a few alternating rounds of each.
    const int rounds = count >= 1000000 ? 2 : 3;
    f.dxflib = 1e300;
    double fastestOpen = 1e300;
    for (int round = 0; round < rounds; ++round) {
        f.dxflib = std::min(f.dxflib, dxflibAlone(path));
        if (round + 1 < rounds) {
            const auto start = Clock::now();
            QString error;
            auto document = cad::DxfReader::readFile(path, &error);
            cad::Document target;
            cad::Selection selection;
            cad::CadView view(target, selection);
            if (document)
                target.takeContents(*document);
            fastestOpen = std::min(fastestOpen, seconds(start));
        }
    }

    malloc_trim(0);
    const size_t heapBefore = heapInUse();
    const auto start = Clock::now();
    QString error;
    std::unique_ptr<cad::Document> loaded = cad::DxfReader::readFile(path, &error);
    if (!loaded) {
        std::fprintf(stderr, "bench_cad: %s\n", error.toUtf8().constData());
        std::exit(1);
    }
    cad::Document document;
    cad::Selection selection;
    cad::CadView view(document, selection);
    view.resize(1280, 1024);
    document.takeContents(*loaded);  // the view indexes the drawing, as on opening
    f.open = std::min(fastestOpen, seconds(start));
    loaded.reset();
    f.bytesPerEntity = static_cast<double>(heapInUse() - heapBefore) / count;

    QImage image(1280, 1024, QImage::Format_ARGB32_Premultiplied);
    view.viewTransform().setViewport(image.size());
    // Zoomed in: a 25 x 20 cell part of the grid near its middle fills the view.
    view.viewTransform().setScale(1280.0 / 250.0);
    view.viewTransform().setCenter({500, 500});
    f.zoomedFrame = std::min(frameTime(view, image, 10), frameTime(view, image, 10));
    view.viewTransform().fit(document.extents());
    f.extentFrame = frameTime(view, image, count >= 1000000 ? 2 : 5);

    cad::ExportParams params;
    params.fileName = QDir(folder).filePath(QStringLiteral("grid-%1.pdf").arg(count));
    params.pageWidth = params.pageHeight = 1024;
    params.author = QStringLiteral("bench");
    params.layoutExportMode = 1;
    // The fastest of a few, as the open time is.
    f.pdf = 1e300;
    for (int round = 0; round < rounds; ++round) {
        const auto pdfStart = Clock::now();
        if (!cad::PdfExporter::exportFile(document, params, -1, &error)) {
            std::fprintf(stderr, "bench_cad: %s\n", error.toUtf8().constData());
            std::exit(1);
        }
        f.pdf = std::min(f.pdf, seconds(pdfStart));
    }
    f.pdfBytesPerEntity = static_cast<double>(QFileInfo(params.fileName).size()) / count;
    QFile::remove(path);
    QFile::remove(params.fileName);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long largest = argc > 1 ? std::atol(argv[1]) : 1000000;
    QTemporaryDir folder;
    std::vector<Figures> all;
    for (long count = 10000; count <= largest; count *= 10) {
        all.push_back(measure(folder.path(), count));
        const Figures& f = all.back();
        std::printf(
            "%8ld entities: dxflib %.3f s, open %.3f s (%.2f x), %.0f bytes/entity, zoomed frame "
            "%.2f ms, "
            "extent frame %.1f ms, pdf %.3f s (%.2f x open, %.1f bytes/entity)\n",
            f.entities, f.dxflib, f.open, f.open / f.dxflib, f.bytesPerEntity, f.zoomedFrame * 1000,
            f.extentFrame * 1000, f.pdf, f.pdf / f.open, f.pdfBytesPerEntity);
        std::fflush(stdout);
    }
    const Figures& small = all.front();
    const Figures& big = all.back();
    std::printf("\nratios at %ld entities (aims in brackets):\n", big.entities);
    std::printf("  open / dxflib alone        %.2f  (<= 1.5)\n", big.open / big.dxflib);
    std::printf("  bytes per entity           %.0f  (<= 200)\n", big.bytesPerEntity);
    std::printf("  zoomed frame %ld / %ld   %.2f  (<= 1.5)\n", big.entities, small.entities,
                big.zoomedFrame / small.zoomedFrame);
    std::printf("  extent frame / open        %.3f  (<= 0.1)\n", big.extentFrame / big.open);
    std::printf("  pdf export / open          %.2f  (<= 2)\n", big.pdf / big.open);
    std::printf("  pdf bytes per entity       %.1f  (<= 80)\n", big.pdfBytesPerEntity);
    return 0;
}
