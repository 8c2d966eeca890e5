#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <utility>

namespace support {

// What a program tells of itself when asked with --help.
struct ProgramHelp {
    QString name;                                 // the program's file name, "Miruon"
    QString purpose;                              // what it does, a sentence or two
    QList<std::pair<QString, QString>> switches;  // as written on the command line, meaning
    QString logging;                              // where it logs
};

// The text --help prints: usage, purpose, the switches (--help and --version among them) and
// where the program logs.
QString helpText(const ProgramHelp& help);

// Answers "--help" (also "-h", and "/?", "/help" or "-help" as Windows programs are asked)
// with helpText and "--version" with the name and the file version
// of the running program, on standard output. True when it answered: the program then ends with
// exit code 0, before anything else of its start-up runs. Reads the raw arguments, so it can run
// before Qt is set up.
bool answerHelpOrVersion(const ProgramHelp& help, int argc, const char* const* argv);

// Checks every argument against `takes` (Qt's own "-platform NAME" and "-display NAME" pass
// too): the first one it does not take is told on standard error in one line, naming it and
// the help switch, and the result is false, so the program ends with exit code 2.
bool refuseUnknownArguments(const QString& name, int argc, const char* const* argv,
                            const std::function<bool(const QString& argument)>& takes);

}  // namespace support
