// The PDF conversion of generated drawings (10k and 100k entities, see GridDrawing.h) against
// opening the same drawing, in one run, each the fastest of a few rounds:
//   open                  the control loads the drawing, as the conversion's first step
//   conversion            the control loads it and saves it as PDF, as mrcad-convert and the
//                         conversion window do                               aim <= 3 x open
//   mrcad-convert         the program run on the drawing, start to end, and less the same
//                         run on a drawing of one line (start-up and shut-down)
//   PDF bytes per entity
// Usage: bench_convert [largest entity count, default 100000]

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/GridDrawing.h"
#include "viewer/CADEditor.h"
#include "viewer/EditorEnvelope.h"
#include "viewer/convert/DrawingConversion.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void fail(const QString& what) {
    std::fprintf(stderr, "bench_convert: %s\n", what.toUtf8().constData());
    std::exit(1);
}

void runConvert(const QString& drawing, const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral(MRCAD_CONVERT_PATH), {drawing, pdf});
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        fail(QStringLiteral("mrcad-convert: ") + QString::fromUtf8(process.readAllStandardError()));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const long largest = argc > 1 ? std::atol(argv[1]) : 100000;
    QTemporaryDir folder;
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("out.pdf"));

    const QString tiny = QDir(folder.path()).filePath(QStringLiteral("tiny.dxf"));
    writeGridDrawing(tiny, 1);
    double startUp = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        runConvert(tiny, pdf);
        startUp = std::min(startUp, seconds(start));
    }
    std::printf("mrcad-convert start-up and shut-down (one line): %.3f s\n", startUp);

    double lastRatio = 0;
    for (long count = 10000; count <= largest; count *= 10) {
        const QString drawing =
            QDir(folder.path()).filePath(QStringLiteral("grid-%1.dxf").arg(count));
        writeGridDrawing(drawing, count);
        // Each round in a control of its own, as in mrcad-convert, and the kinds of round
        // taking turns, since the machine may be busy.
        double open = 1e300, conversion = 1e300, program = 1e300;
        for (int round = 0; round < kRounds; ++round) {
            try {
                {
                    TCADEditor editor;
                    const auto start = Clock::now();
                    editor.ProcessXML(EnvelopeText(LoadFromFileText(drawing)));
                    open = std::min(open, seconds(start));
                }
                {
                    TCADEditor editor;
                    const auto start = Clock::now();
                    ConvertDrawing(editor, drawing, pdf);
                    conversion = std::min(conversion, seconds(start));
                }
            } catch (const EditorError& error) {
                fail(QString::fromUtf8(error.what()));
            }
            const auto start = Clock::now();
            runConvert(drawing, pdf);
            program = std::min(program, seconds(start));
        }
        const double bytesPerEntity = static_cast<double>(QFileInfo(pdf).size()) / count;
        lastRatio = conversion / open;
        std::printf(
            "%7ld entities: open %.3f s, conversion %.3f s (%.2f x open), mrcad-convert %.3f s "
            "(%.2f x open; %.2f x without its start-up), %.1f PDF bytes per entity\n",
            count, open, conversion, conversion / open, program, program / open,
            (program - startUp) / open, bytesPerEntity);
        std::fflush(stdout);
        QFile::remove(drawing);
    }
    std::printf("\nconversion / open at the largest drawing: %.2f  (<= 3)\n", lastRatio);
    return 0;
}
