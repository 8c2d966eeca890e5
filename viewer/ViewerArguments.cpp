/*
 * Sorts the command line into options and paths and supplies the texts and the display check for a
 * start without a window. RunViewer parses first, answers help or version, then checks for a
 * display, and only then makes paths absolute. None of this needs a QApplication, which could not
 * be made without a display.
 */
#include "viewer/ViewerArguments.h"

#include <QDir>
#include <QFile>

#include "platform/files/FileVersion.h"
#include "platform/files/ModulePath.h"
#include "platform/system/DisplaySession.h"
#include "viewer/ViewerLog.h"

ViewerArguments ParseViewerArguments(int argc, const char* const* argv) {
    ViewerArguments arguments;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // Only the first "--" is swallowed: "-- --help" gives the path "--help", and a second "--"
        // is a path too. An unknown option such as "--foo" also ends up as a path.
        if (options && argument == "--")
            options = false;
        else if (options && (argument == "--help" || argument == "-h"))
            arguments.help = true;
        else if (options && argument == "--version")
            arguments.version = true;
        else
            arguments.parameters.append(QFile::decodeName(argument));
    }
    return arguments;
}

QStringList AbsoluteParameters(const QStringList& parameters) {
    const QDir here = QDir::current();
    QStringList absolute;
    // An empty parameter is passed through because absoluteFilePath would turn it into the working
    // folder itself.
    for (const QString& parameter : parameters)
        absolute.append(parameter.isEmpty() || QDir::isAbsolutePath(parameter)
                            ? parameter
                            : here.absoluteFilePath(parameter));
    return absolute;
}

QString ViewerHelpText() {
    return QStringLiteral(R"(Usage: mrcad [DRAWING]
       mrcad DRAWING PDF

The CAD viewer: opens a DWG or DXF drawing to view, edit, measure and print it. One viewer
runs per user; a later start hands its drawing to it and brings it to the front. With two
paths it converts the drawing into that PDF file in a small progress window and ends (for
servers and scripts without a display, see mrcad-convert --help).

  --help     show this help and end
  --version  show the version and end
  --         everything after it is a path, also when it begins with "-"

Log: %1
)")
        .arg(ViewerLogPath());
}

QString ViewerVersionLine() {
    platform::FileVersionInfo info;
    if (!platform::readFileVersion(platform::modulePath(), info))
        return QStringLiteral("mrcad: this build carries no file version");
    return QStringLiteral("mrcad ") + platform::formatFileVersion(info);
}

bool HasGraphicalSession() {
    // No arguments are passed on, in step with RunViewer, which gives Qt only the program name.
    return platform::hasGraphicalSession(0, nullptr);
}

QString NoGraphicalSessionText(bool conversion) {
    return QStringLiteral(
               "mrcad needs a graphical desktop session, and neither DISPLAY nor WAYLAND_DISPLAY "
               "is set.") +
           (conversion ? QStringLiteral(" mrcad-convert converts drawings without one.")
                       : QString());
}
