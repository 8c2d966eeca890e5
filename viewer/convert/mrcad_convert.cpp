// mrcad-convert: the viewer's PDF conversion for servers and scripts, without a window (see
// ConvertUsage in ConvertJobs.cpp).

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

#include "platform/files/FileVersion.h"
#include "platform/files/ModulePath.h"
#include "viewer/CADEditor.h"
#include "viewer/convert/ConvertJobs.h"
#include "viewer/convert/DrawingConversion.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

void say(FILE* stream, const QString& text) {
    std::fputs((text + u'\n').toUtf8().constData(), stream);
    std::fflush(stream);
}

// Standard error carries this program's own lines only: what Qt says about the platform
// without a display is of no use to a script.
void keepQtQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        say(stderr, QStringLiteral("mrcad-convert: ") + message);
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    const ConvertPlan plan = PlanConversions(arguments);
    if (plan.help) {
        say(stdout, ConvertUsage());
        return 0;
    }
    if (plan.version) {
        platform::FileVersionInfo info;
        if (!platform::readFileVersion(platform::modulePath(), info))
            return kFailed;
        say(stdout, QStringLiteral("mrcad-convert ") + platform::formatFileVersion(info));
        return 0;
    }
    if (!plan.usageError.isEmpty()) {
        say(stderr, QStringLiteral("mrcad-convert: %1 (쓰는 법: mrcad-convert --help)")
                        .arg(plan.usageError));
        return kUsageError;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(keepQtQuiet);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("mrcad-convert"));

    bool failed = !plan.failures.isEmpty();
    for (const QString& failure : plan.failures)
        say(stderr, QStringLiteral("mrcad-convert: ") + failure);
    TCADEditor editor;
    for (const ConvertJob& job : plan.jobs) {
        try {
            for (const QString& note : ConvertDrawing(editor, job.drawing, job.pdf, plan.options))
                say(stderr, QStringLiteral("mrcad-convert: '%1': %2")
                                .arg(QFileInfo(job.drawing).fileName(), note));
        } catch (const EditorError& error) {
            say(stderr, QStringLiteral("mrcad-convert: ") + QString::fromUtf8(error.what()));
            failed = true;
        }
    }
    return failed ? kFailed : 0;
}
