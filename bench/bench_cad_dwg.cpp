// Opening DWG drawings against opening the same drawings' DXF files, both from the page cache:
//     bench_cad_dwg [rounds, default 7]
// For each example_*.dwg / sample_*.dwg of ../shared/drawings with a .dxf beside it: the whole
// open of each file into the control's document (its <load> through ProcessXML, as the
// viewer's window opens a drawing: reading the file, decoding, the document built and shown),
// the best of the rounds, and the ratio DWG / DXF. The DWG decode alone (DwgReader::open with
// every group read) is printed beside it. The target: a DWG opens in at most 2x the time of
// its DXF (example_2018 and example_2000 are the figures the issue names).
// Then the memory of each open: how far the peak resident size of a fresh process grows while
// it opens the file alone (bench_cad_dwg --held FILE), the DWG's against its DXF's and against
// the DWG file's size. Last, what every DWG of the folder spends of its decode budget
// (decompressed bytes and group bytes, against the file's size and the budget).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "cadeditor/CadEditor.h"
#include "cadeditor/formats/dwg/DwgReader.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename F>
double bestOf(int rounds, F&& run) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        run();
        best = std::min(best, msSince(start));
    }
    return best;
}

QString loadEnvelope(const QString& path) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cadeditor version=\"2\">"
               "<load file=\"%1\"/>\r\n</cadeditor>")
        .arg(path.toHtmlEscaped());
}

// The control's load of path; exits on a failure, which would make the figure meaningless.
void load(cad::CadEditor& editor, const QString& path) {
    editor.ProcessXML(loadEnvelope(path));
    if (editor.lastProcessFailed()) {
        std::fprintf(stderr, "bench_cad_dwg: %s\n", editor.lastError().toUtf8().constData());
        std::exit(1);
    }
}

// The peak resident size of this process's memory (VmHWM: ru_maxrss would carry the peak of
// the process that started it over).
long peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// --held FILE: the growth of this process's peak while the control loads FILE, in KiB, after
// one small drawing has loaded so that what every load sets up once is not counted.
int held(const QString& path, const QString& warmUp) {
    cad::CadEditor editor;
    load(editor, warmUp);
    const long before = peakKiB();
    load(editor, path);
    std::printf("%ld\n", peakKiB() - before);
    return 0;
}

// The same, measured in a process of its own.
long heldKiB(const QString& path, const QString& warmUp) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--held"), path, warmUp});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        std::fprintf(stderr, "bench_cad_dwg: measuring %s failed\n", path.toUtf8().constData());
        std::exit(1);
    }
    return child.readAllStandardOutput().trimmed().toLong();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--held")
        return held(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QDir folder(QStringLiteral(CAD_BENCH_DRAWINGS));
    if (!folder.exists()) {
        std::fprintf(stderr, "bench_cad_dwg: %s is missing\n", CAD_BENCH_DRAWINGS);
        return 2;
    }
    std::printf("%-18s %9s %9s %12s %12s %7s %12s\n", "drawing", "DWG KB", "DXF KB", "DWG open ms",
                "DXF open ms", "ratio", "DWG decode ms");
    cad::CadEditor editor;
    QStringList measured;
    for (const QString& name :
         folder.entryList({QStringLiteral("example_*.dwg"), QStringLiteral("sample_*.dwg")})) {
        const QString dxfName = QFileInfo(name).completeBaseName() + QStringLiteral(".dxf");
        if (!folder.exists(dxfName))
            continue;
        measured << name;
        const QString dwgPath = folder.filePath(name), dxfPath = folder.filePath(dxfName);
        const std::string dwg = bytesOf(dwgPath);
        // Both files in the page cache, and every cache of the control warm, before timing.
        bytesOf(dxfPath);
        load(editor, dwgPath);
        load(editor, dxfPath);
        const double dwgMs = bestOf(rounds, [&] { load(editor, dwgPath); });
        const double dxfMs = bestOf(rounds, [&] { load(editor, dxfPath); });
        QString error;
        const double decodeMs = bestOf(rounds, [&] {
            auto groups = cad::dwg::DwgReader::open(dwg, name, &error);
            cad::dxf::Group g;
            while (groups && groups->next(g)) {
            }
        });
        std::printf("%-18s %9.0f %9.0f %12.2f %12.2f %7.2f %12.2f\n", name.toUtf8().constData(),
                    double(dwg.size()) / 1024, double(QFileInfo(dxfPath).size()) / 1024, dwgMs,
                    dxfMs, dwgMs / dxfMs, decodeMs);
    }
    // The smallest drawing warms each measuring process up.
    const QString warmUp = folder.filePath(QStringLiteral("sample_2018.dxf"));
    std::printf("\n%-18s %12s %12s %7s %16s\n", "drawing", "DWG held KiB", "DXF held KiB", "ratio",
                "DWG held / size");
    for (const QString& name : measured) {
        const QString dwgPath = folder.filePath(name);
        const QString dxfPath =
            folder.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".dxf"));
        const long dwgKiB = heldKiB(dwgPath, warmUp), dxfKiB = heldKiB(dxfPath, warmUp);
        std::printf("%-18s %12ld %12ld %7.2f %16.1f\n", name.toUtf8().constData(), dwgKiB, dxfKiB,
                    double(dwgKiB) / std::max(1L, dxfKiB),
                    double(dwgKiB) * 1024 / double(QFileInfo(dwgPath).size()));
    }
    // What every DWG of the folder spends of its decode budget, and the least margin.
    std::printf("\n%-32s %9s %10s %10s %10s %10s\n", "drawing", "KB", "expanded x", "of budget",
                "groups x", "of budget");
    double worstExpanded = 0, worstGroups = 0;
    QDirIterator all(folder.path(), {QStringLiteral("*.dwg")}, QDir::Files,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString path = all.next();
        const std::string dwg = bytesOf(path);
        cad::dwg::DwgDecodeCost cost;
        cad::dwg::DwgReadOptions options;
        options.cost = &cost;
        QString error;
        if (!cad::dwg::DwgReader::open(dwg, path, &error, options)) {
            std::printf("%-32s %s\n", folder.relativeFilePath(path).toUtf8().constData(),
                        error.toUtf8().constData());
            continue;
        }
        const double size = double(dwg.size());
        const double expandedShare = double(cost.expanded) / double(cost.expandedBudget);
        const double groupsShare = double(cost.groups) / double(cost.groupsBudget);
        worstExpanded = std::max(worstExpanded, expandedShare);
        worstGroups = std::max(worstGroups, groupsShare);
        std::printf("%-32s %9.0f %10.2f %9.1f%% %10.2f %9.1f%%\n",
                    folder.relativeFilePath(path).toUtf8().constData(), size / 1024,
                    double(cost.expanded) / size, 100 * expandedShare, double(cost.groups) / size,
                    100 * groupsShare);
    }
    std::printf("most of a budget spent: decompressed %.1f%%, groups %.1f%%\n", 100 * worstExpanded,
                100 * worstGroups);
    return 0;
}
