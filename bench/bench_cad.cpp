// The CAD editor control on drawings it generates (lines, arcs, circles, polylines, texts and
// inserts on a grid; 10k, 100k and 1M entities, and 1M as ezdxf writes them: R2010 with handles,
// owners and subclass markers), printing ratios against peers in the same run:
//   open / wc -w           opening through the envelope (<load> by ProcessXML, as the viewer's
//                          window does it: read, build, index, panels) over the time wc -w takes
//                          to split the same file into words from the page cache      aim <= 1.5
//   open / dxflib alone    the same open over dxflib reading the file into callbacks that do
//                          nothing (the control's reader before its own)              aim <= 0.5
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
#include <QProcess>
#include <QTemporaryDir>

#include "bench/GridDrawing.h"
#include "cadeditor/CadEditor.h"
#include "cadeditor/document/Document.h"
#include "cadeditor/document/EntityPool.h"
#include "cadeditor/output/PdfExporter.h"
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

// wc -w over the file, which the page cache holds by then: the time to split it into words.
double wordCount(const QString& path) {
    QProcess wc;
    const auto start = Clock::now();
    wc.start(QStringLiteral("wc"), {QStringLiteral("-w"), path});
    wc.waitForFinished(-1);
    return seconds(start);
}

// The heap in use: the general heap's, with the entity pool counted by the entities it holds
// (its free blocks are kept for the next drawing, and the rounds before this one left some).
size_t heapInUse() {
    return mallinfo2().uordblks + mallinfo2().hblkhd - cad::entitypool::bytesReserved() +
           cad::entitypool::bytesInUse();
}

QString loadEnvelope(const QString& path) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cadeditor version=\"2\">"
               "<load file=\"%1\"/>\r\n</cadeditor>")
        .arg(path.toHtmlEscaped());
}

// Opens the drawing as the viewer's window does; the seconds it took, or exits on a failure.
double openThroughEnvelope(cad::CadEditor& editor, const QString& path) {
    const auto start = Clock::now();
    editor.ProcessXML(loadEnvelope(path));
    const double took = seconds(start);
    if (editor.lastProcessFailed()) {
        std::fprintf(stderr, "bench_cad: %s\n", editor.lastError().toUtf8().constData());
        std::exit(1);
    }
    return took;
}

struct Figures {
    long entities = 0;
    GridStyle style = GridStyle::Plain;
    double wc = 0, dxflib = 0, open = 0, bytesPerEntity = 0, zoomedFrame = 0, extentFrame = 0,
           pdf = 0, pdfBytesPerEntity = 0;
};

double frameTime(cad::CadView& view, QImage& image, int repeats) {
    view.renderFrame(image);  // warm: glyph caches
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i)
        view.renderFrame(image);
    return seconds(start) / repeats;
}

Figures measure(const QString& folder, long count, GridStyle style) {
    Figures f;
    f.entities = count;
    f.style = style;
    const QString path = QDir(folder).filePath(
        QStringLiteral("grid-%1%2.dxf").arg(count).arg(style == GridStyle::Ezdxf ? "-ezdxf" : ""));
    writeGridDrawing(path, count, style);
    // The machine may be busy: the fastest of a few alternating rounds of each.
    const int rounds = count >= 1000000 ? 2 : 3;
    f.wc = f.dxflib = f.open = 1e300;
    wordCount(path);  // into the page cache
    for (int round = 0; round < rounds; ++round) {
        f.wc = std::min(f.wc, wordCount(path));
        f.dxflib = std::min(f.dxflib, dxflibAlone(path));
        if (round + 1 < rounds) {
            cad::CadEditor editor;
            editor.resize(1280, 1024);
            f.open = std::min(f.open, openThroughEnvelope(editor, path));
        }
    }

    cad::CadEditor editor;
    editor.resize(1280, 1024);
    malloc_trim(0);
    const size_t heapBefore = heapInUse();
    f.open = std::min(f.open, openThroughEnvelope(editor, path));
    malloc_trim(0);
    f.bytesPerEntity = static_cast<double>(heapInUse() - heapBefore) / count;
    if (style == GridStyle::Ezdxf) {
        QFile::remove(path);
        return f;
    }

    cad::Document& document = editor.document();
    cad::CadView& view = editor.view();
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
    QString error;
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

void print(const Figures& f) {
    std::printf(
        "%8ld entities%s: wc -w %.3f s, dxflib %.3f s, open %.3f s (%.2f x wc, %.2f x dxflib), "
        "%.0f bytes/entity",
        f.entities, f.style == GridStyle::Ezdxf ? " as ezdxf writes them" : "", f.wc, f.dxflib,
        f.open, f.open / f.wc, f.open / f.dxflib, f.bytesPerEntity);
    if (f.style == GridStyle::Plain)
        std::printf(
            ", zoomed frame %.2f ms, extent frame %.1f ms, pdf %.3f s (%.2f x open, "
            "%.1f bytes/entity)",
            f.zoomedFrame * 1000, f.extentFrame * 1000, f.pdf, f.pdf / f.open, f.pdfBytesPerEntity);
    std::printf("\n");
    std::fflush(stdout);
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
        all.push_back(measure(folder.path(), count, GridStyle::Plain));
        print(all.back());
    }
    const Figures ezdxf = measure(folder.path(), all.back().entities, GridStyle::Ezdxf);
    print(ezdxf);
    const Figures& small = all.front();
    const Figures& big = all.back();
    std::printf("\nratios at %ld entities (aims in brackets):\n", big.entities);
    for (const Figures* f : {all.size() > 1 ? &all[all.size() - 2] : &big, &big, &ezdxf}) {
        const char* what = f->style == GridStyle::Ezdxf ? "as ezdxf writes it" : "";
        std::printf("  open / wc -w, %7ld %-19s %.2f  (<= 1.5)\n", f->entities, what,
                    f->open / f->wc);
        std::printf("  open / dxflib, %7ld %-18s %.2f  (<= 0.5)\n", f->entities, what,
                    f->open / f->dxflib);
        std::printf("  bytes per entity, %7ld %-15s %.0f  (<= 200)\n", f->entities, what,
                    f->bytesPerEntity);
    }
    std::printf("  zoomed frame %ld / %ld   %.2f  (<= 1.5)\n", big.entities, small.entities,
                big.zoomedFrame / small.zoomedFrame);
    std::printf("  extent frame / open        %.3f  (<= 0.1)\n", big.extentFrame / big.open);
    std::printf("  pdf export / open          %.2f  (<= 2)\n", big.pdf / big.open);
    std::printf("  pdf bytes per entity       %.1f  (<= 80)\n", big.pdfBytesPerEntity);
    return 0;
}
