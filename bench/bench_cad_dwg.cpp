// Opening DWG drawings against opening the same drawings' DXF files, both from memory:
//     bench_cad_dwg [rounds, default 5]
// For each example_*.dwg / sample_*.dwg of ../shared/drawings with a .dxf beside it: the time
// of DwgReader::open (decoding every object into the DXF groups) and of DxfReader::readBytes
// (the whole document from the DXF text), the best of the rounds, and their ratio.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/formats/dwg/DwgReader.h"

namespace {

std::string bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

template <typename F>
double bestOf(int rounds, F&& run) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QDir folder(QStringLiteral(CAD_BENCH_DRAWINGS));
    if (!folder.exists()) {
        std::fprintf(stderr, "bench_cad_dwg: %s is missing\n", CAD_BENCH_DRAWINGS);
        return 2;
    }
    std::printf("%-18s %10s %12s %12s %12s %8s\n", "drawing", "DWG bytes", "DWG groups ms",
                "DXF read ms", "DXF bytes", "ratio");
    for (const QString& name :
         folder.entryList({QStringLiteral("example_*.dwg"), QStringLiteral("sample_*.dwg")})) {
        const QString dxfName = QFileInfo(name).completeBaseName() + QStringLiteral(".dxf");
        if (!folder.exists(dxfName))
            continue;
        const std::string dwg = bytesOf(folder.filePath(name));
        const std::string dxf = bytesOf(folder.filePath(dxfName));
        QString error;
        if (!cad::dwg::DwgReader::open(dwg, name, &error)) {
            std::printf("%-18s %10zu  %s\n", name.toUtf8().constData(), dwg.size(),
                        error.toUtf8().constData());
            continue;
        }
        const double dwgMs = bestOf(rounds, [&] {
            auto groups = cad::dwg::DwgReader::open(dwg, name, &error);
            cad::dxf::Group g;
            while (groups->next(g)) {
            }
        });
        const double dxfMs =
            bestOf(rounds, [&] { cad::DxfReader::readBytes(dxf, dxfName, &error); });
        std::printf("%-18s %10zu %12.2f %12.2f %12zu %8.2f\n", name.toUtf8().constData(),
                    dwg.size(), dwgMs, dxfMs, dxf.size(), dwgMs / dxfMs);
    }
    return 0;
}
