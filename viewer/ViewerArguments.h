#pragma once

#include <QString>
#include <QStringList>

// What mrcad's command line asks for. Its parameters are file paths; only "--help" (or "-h")
// and "--version" are answered instead, and "--" ends them, so that a drawing whose name
// begins with "-" can still be named.
struct ViewerArguments {
    bool help = false;
    bool version = false;
    QStringList parameters;
};

ViewerArguments ParseViewerArguments(int argc, const char* const* argv);

// The parameters as the process that received them means them: a relative path is made
// absolute against this process's working folder, before it is handed to an instance that
// runs in another folder. Nothing else in a path is changed; an empty parameter stays empty.
QStringList AbsoluteParameters(const QStringList& parameters);

// The text --help prints.
QString ViewerHelpText();
// "mrcad 1.0.0.1", from the version record of the running program.
QString ViewerVersionLine();

// True when Qt can open a window: DISPLAY or WAYLAND_DISPLAY names a display, or
// QT_QPA_PLATFORM names a platform that needs neither (offscreen, minimal, ...). Without one,
// Qt would abort with its own text.
bool HasGraphicalSession();
// The line said on standard error without one; for a conversion it names the converter that
// needs none.
QString NoGraphicalSessionText(bool conversion);
