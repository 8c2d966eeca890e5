// What it costs the member's edits that the Explorer and Properties follow every change: a
// drawing of N entities (1M by default) open in the control, the same edits (a line drawn by
// typed points, then undone and redone) timed with both panels shown and with them hidden, in
// one run. Prints the time of an edit each way and their ratio.
// Usage: bench_panels [entity count, default 1000000]

#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QTemporaryDir>

#include "bench/GridDrawing.h"
#include "cadeditor/CadEditor.h"
#include "cadeditor/envelope/CommandResult.h"

namespace {

using Clock = std::chrono::steady_clock;

QString envelope(const QString& body) {
    return QStringLiteral("<cadeditor version=\"2\">%1</cadeditor>").arg(body);
}

// Seconds per edit: each a line drawn, undone and redone, the panels brought up to date
// before the next (the application going idle, as between the member's keys).
double editSeconds(cad::CadEditor& editor, int edits) {
    const auto start = Clock::now();
    for (int i = 0; i < edits; ++i) {
        for (const QString& step : {QStringLiteral("Line"), QStringLiteral("%1,0").arg(i),
                                    QStringLiteral("%1,5").arg(i), QString()})
            editor.runCommand(step);
        QCoreApplication::processEvents();
        editor.runCommand(QStringLiteral("Undo"));
        QCoreApplication::processEvents();
        editor.runCommand(QStringLiteral("Redo"));
        QCoreApplication::processEvents();
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / (3.0 * edits);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("grid.dxf"));
    writeGridDrawing(path, count);

    cad::CadEditor editor;
    editor.resize(1200, 800);
    editor.show();
    editor.ProcessXML(envelope(QStringLiteral("<load file=\"%1\"/>").arg(path)));
    if (editor.lastProcessFailed()) {
        std::fprintf(stderr, "bench_panels: %s\n", editor.lastError().toUtf8().constData());
        return 1;
    }
    constexpr int kEdits = 10;
    const auto panels = [&](const char* state) {
        editor.ProcessXML(
            envelope(QStringLiteral("<command text=\"Explorer\"/><command text=\"%1\"/>"
                                    "<command text=\"Properties\"/><command text=\"%1\"/>")
                         .arg(QLatin1String(state))));
        QCoreApplication::processEvents();
    };
    panels("off");
    editSeconds(editor, 2);  // warm
    const double hidden = editSeconds(editor, kEdits);
    panels("on");
    const double shown = editSeconds(editor, kEdits);
    std::printf(
        "%ld entities: an edit %.1f ms with the panels hidden, %.1f ms with them shown: "
        "ratio %.2f\n",
        count, hidden * 1000, shown * 1000, shown / hidden);
    return 0;
}
